/*
 * Makes one child sprite at wake and in late update either stretches it from the muzzle along the
 * object's right axis, as far as the weapon's range, or leaves it transparent. Hiding and showing
 * change only the sprite's alpha, and _showing records which of the two holds.
 */
#include "combat/aim_line.h"

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/weapon.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"

namespace Whirlboom {

void AimLine::Wake() {
  engine::World* world = object().GetWorld();
  if (!world) return;
  engine::Object* o = world->CreateObject("AimLine", &object().transform);
  auto* r = o->AddComponent<engine::SpriteRenderer>();
  r->sprite = line;
  r->sortingLayer = "Decals";
  r->orderInLayer = 10;
  r->color.a = 0;
  _renderer = r;
}

void AimLine::OnDisable() {
  Hide();
}

void AimLine::Hide() {
  if (engine::SpriteRenderer* r = _renderer.get()) r->color.a = 0;
  _showing = false;
}

void AimLine::LateUpdate() {
  PlayerController* pc = playerController.get();
  const LivingBeing* being = pc ? pc->livingBeing() : nullptr;
  const Weapon* weapon = pc ? pc->currentWeapon.get() : nullptr;
  engine::SpriteRenderer* r = _renderer.get();
  // The tests run left to right, so each pointer is checked before it is used. A lineLength of 0
  // also hides the line, which keeps the division by it below valid.
  const bool aiming = r && pc && pc->IsActiveAndEnabled() && being && being->IsAlive() && weapon &&
                      weapon->range > 0 && lineLength > 0 && engine::Input::PointerHeld();
  if (!aiming) {
    if (_showing) Hide();
    return;
  }
  // Read afresh: power-ups and the weapon menu change the weapon and its reach.
  const float reach = weapon->range;
  const engine::Object* from = origin.get();
  const engine::Vec3 start = from ? from->transform.Position() : object().transform.Position();
  const engine::Vec2 facing = object().transform.Right();
  // Half the reach along the facing places the middle: from x = 2, facing right with a reach of 6,
  // it lies at x = 5 and the ends at 2 and 8.
  engine::Transform& t = r->object().transform;
  // The picture's pivot is its middle.
  t.SetPosition({start.x + facing.x * reach * 0.5f, start.y + facing.y * reach * 0.5f, start.z});
  t.SetEulerAngles({0, 0, object().transform.EulerAngles().z});
  const engine::Vec3 parentScale = object().transform.LossyScale();
  // The child inherits the parent's scale, so that is divided out: reach 9, lineLength 6 and a
  // parent scale of 0.5 give 3 locally, which is 1.5 in the world.
  t.SetLocalScale({parentScale.x != 0 ? reach / lineLength / parentScale.x : 1, 1, 1});
  r->color.a = alpha;
  _showing = true;
}

WB_REGISTER_COMPONENT(AimLine, "AimLine") {
  t.WB_FIELD(playerController).WB_FIELD(origin).WB_FIELD(line).WB_FIELD(lineLength).WB_FIELD(alpha);
}

}  // namespace Whirlboom
