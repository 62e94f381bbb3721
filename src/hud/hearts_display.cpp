/*
 * Polls the being every frame and touches the row only when its health or maximum differs from the
 * pair last shown. A new maximum rebuilds the row; a change of health alone swaps sprites and sets
 * triggers on the hearts that flipped.
 */
#include "hud/hearts_display.h"

#include <algorithm>

#include "combat/living_being.h"
#include "platform/animation/animator.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"

namespace Whirlboom {

void HeartsDisplay::Rebuild(int hearts) {
  for (const auto& heart : _hearts)
    if (heart) engine::Destroy(&heart->object());
  _hearts.clear();
  for (int i = 0; i < hearts; ++i) {
    engine::Object* o = engine::CreateObject("Heart", &transform());
    if (heartAnimator) {
      auto animator = std::make_unique<engine::Animator>();
      // Set before the animator is attached, so it has its controller from the first frame.
      animator->controller = heartAnimator;
      o->AddComponent(std::move(animator));
    }
    _hearts.emplace_back(o->AddComponent<engine::Image>());
  }
}

void HeartsDisplay::Update() {
  const LivingBeing* being = livingBeing.get();
  if (!being) return;
  const int max = static_cast<int>(being->maxHealth);
  // The inner max keeps the clamp's bounds in order should the maximum be negative.
  const int health = std::clamp(being->health, 0, std::max(max, 0));
  if (health == _shownHealth && max == _shownMax) return;
  // -1 marks a freshly built row, whose hearts take their sprites without a trigger.
  const int before = _shownMax == max ? _shownHealth : -1;
  if (max != _shownMax) Rebuild(max);
  for (int i = 0; i < max; ++i) {
    engine::Image* heart = _hearts[static_cast<std::size_t>(i)].get();
    if (!heart) continue;
    const bool full = i < health;
    heart->sprite = full ? fullHeart : emptyHeart;
    if (before < 0 || !heartAnimator) continue;
    const bool wasFull = i < before;
    // Going from 3 to 1 triggers "lost" on hearts 1 and 2 only.
    if (wasFull != full)
      if (auto* a = heart->object().GetComponent<engine::Animator>())
        a->SetTrigger(full ? "gained" : "lost");
  }
  _shownHealth = health;
  _shownMax = max;
}

WB_REGISTER_COMPONENT(HeartsDisplay, "HeartsDisplay") {
  t.WB_FIELD(livingBeing).WB_FIELD(fullHeart).WB_FIELD(emptyHeart).WB_FIELD(heartAnimator);
}

}  // namespace Whirlboom
