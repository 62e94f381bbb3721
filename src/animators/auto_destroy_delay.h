// Removes its whole object a while after start (effects, decals, alerts).
#pragma once

#include "platform/core/component.h"

namespace lumenkit::utils {

class AutoDestroyDelay : public engine::Component {
 public:
  float delaySeconds = 5;

 protected:
  void Start() override;
};

}  // namespace lumenkit::utils
