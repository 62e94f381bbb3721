// The hero's health as a row of hearts on the HUD: one full heart per point of health, empty
// ones up to his maximum, so a player sees the one-hit-left state at a glance. The hearts are
// children of its object (a row layout places them); they change only when the health does.
// With a heart animator, a heart that empties gets the trigger "lost", one that fills "gained".
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"

namespace engine {
class AnimatorController;
class Image;
}  // namespace engine

namespace Whirlboom {

class LivingBeing;

class HeartsDisplay : public engine::Component {
 public:
  engine::Ref<LivingBeing> livingBeing;
  const engine::Sprite* fullHeart = nullptr;
  const engine::Sprite* emptyHeart = nullptr;
  const engine::AnimatorController* heartAnimator = nullptr;  // optional

  int shownHealth() const { return _shownHealth; }

 protected:
  void Update() override;

 private:
  void Rebuild(int hearts);

  std::vector<engine::Ref<engine::Image>> _hearts;
  int _shownHealth = -1;
  int _shownMax = -1;
};

}  // namespace Whirlboom
