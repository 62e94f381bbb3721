// While the finger is down, a faint dotted line runs from the hero's weapon along his facing
// for the weapon's reach: where the shot will go when the finger lifts. It lies on the floor,
// under everyone, and goes at the release and whenever the hero cannot fire (controls off,
// dead).
#pragma once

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
  // Where the line starts (the muzzle).
  engine::Ref<engine::Object> origin;
  // The line's picture, drawn from its left end, and the reach it shows unstretched.
  const engine::Sprite* line = nullptr;
  float lineLength = 6;
  float alpha = 0.4f;

  bool Showing() const { return _showing; }

 protected:
  void Wake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Hide();
  // One renderer made at wake, kept on and see-through while hidden: switching objects on
  // and off during play would grow the engine's lists.
  engine::Ref<engine::SpriteRenderer> _renderer;
  bool _showing = false;
};

}  // namespace Whirlboom
