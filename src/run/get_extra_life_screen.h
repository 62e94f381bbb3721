// The extra-life screen's buttons: taking the extra life, or declining it (which ends the run
// on the game-over screen).
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace Whirlboom {

class GetExtraLifeScreen : public engine::Component {
 public:
  engine::Event<> OnExtraLifeGranted;
  engine::Event<> OnExtraLifeRejected;

  void OnGetExtraLifePressed();
  void OnDeclineExtraLifePressed();
};

}  // namespace Whirlboom
