// Removes a fallen enemy's body a while after its death, so a long run does not pile up bodies
// (the death pose fades out just before, in its animation).
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class LivingBeing;

class CorpseCleanup : public engine::Component {
 public:
  float delaySeconds = 6;
  void OnDeath(LivingBeing* being);

 protected:
  void Start() override;
};

}  // namespace Whirlboom
