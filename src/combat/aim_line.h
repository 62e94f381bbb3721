// While the finger is down, a faint dotted line runs from the hero's weapon along his facing
// for the weapon's range: where the shot will go when the finger lifts. The dots lie on the
// floor, under everyone, and fade towards the end of the reach; they go at the release, and
// whenever the hero cannot fire (controls off, dead).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"

class PlayerController;
namespace engine {
class SpriteRenderer;
}

namespace Whirlboom {

class AimLine : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  // Where the line starts (the muzzle), and what each dot looks like.
  engine::Ref<engine::Object> origin;
  const engine::Sprite* dot = nullptr;
  float spacing = 0.5f;  // world units between dots
  // Alpha of the first and of the last dot.
  float nearAlpha = 0.5f;
  float farAlpha = 0.08f;
  // Dots made at wake: enough for the longest reach at this spacing.
  int maxDots = 40;

  // How many dots show now (0 while hidden).
  int VisibleDots() const { return _visible; }

 protected:
  void Wake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Show(int count);
  std::vector<engine::Ref<engine::SpriteRenderer>> _dots;
  int _visible = 0;
};

}  // namespace Whirlboom
