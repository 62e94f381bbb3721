// Announces the end of a kill streak on the HUD ("3x STREAK!"): a small alert, or a large one
// from `largeFrom` kills on, in the look of `largeAlertPrefab` when it is set.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/data/template_ref.h"

namespace _local::Scripts {
class HUDController;
}

namespace Whirlboom {

class RewardController;

class KillStreakAlert : public engine::Component {
 public:
  engine::Ref<RewardController> rewardController;
  engine::Ref<_local::Scripts::HUDController> hud;
  std::string alertFormat = "{0}x STREAK!";  // {0}: the streak's kills
  int largeFrom = 5;
  engine::TemplateRef largeAlertPrefab;  // none: the HUD's own large alert

  void KillStreakHandler(int killCount);

 protected:
  void Wake() override;

 private:
  std::string _text;  // formatted here, then copied: a short alert's copy needs no heap
};

}  // namespace Whirlboom
