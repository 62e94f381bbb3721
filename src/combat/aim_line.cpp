#include "combat/aim_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/weapon.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"

namespace Whirlboom {

void AimLine::Wake() {
  // Made once, so that aiming creates nothing during play.
  _dots.reserve(static_cast<std::size_t>(std::max(maxDots, 0)));
  engine::World* world = object().GetWorld();
  for (int i = 0; i < maxDots && world; ++i) {
    engine::Object* o = world->CreateObject("AimDot", &object().transform);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = dot;
    r->sortingLayer = "Decals";
    r->orderInLayer = 10;
    o->SetActive(false);
    _dots.emplace_back(r);
  }
}

void AimLine::OnDisable() {
  Show(0);
}

void AimLine::Show(int count) {
  count = std::clamp(count, 0, static_cast<int>(_dots.size()));
  for (int i = 0; i < static_cast<int>(_dots.size()); ++i) {
    engine::SpriteRenderer* r = _dots[i].get();
    if (!r) continue;
    const bool on = i < count;
    if (r->object().ActiveSelf() != on) r->object().SetActive(on);
  }
  _visible = count;
}

void AimLine::LateUpdate() {
  PlayerController* pc = playerController.get();
  const LivingBeing* being = pc ? pc->livingBeing() : nullptr;
  const Weapon* weapon = pc ? pc->currentWeapon.get() : nullptr;
  const bool aiming = pc && pc->IsActiveAndEnabled() && being && being->IsAlive() && weapon &&
                      engine::Input::PointerHeld();
  if (!aiming || spacing <= 0) {
    if (_visible) Show(0);
    return;
  }
  // Read afresh: power-ups and the weapon menu change the weapon and its reach.
  const int count = static_cast<int>(std::floor(weapon->range / spacing));
  Show(count);
  const engine::Object* from = origin.get();
  const engine::Vec3 start = from ? from->transform.Position() : object().transform.Position();
  const engine::Vec2 facing = object().transform.Right();
  const float angle = object().transform.EulerAngles().z;
  for (int i = 0; i < _visible; ++i) {
    engine::SpriteRenderer* r = _dots[i].get();
    if (!r) continue;
    const float along = spacing * static_cast<float>(i + 1);
    r->object().transform.SetPosition(
        {start.x + facing.x * along, start.y + facing.y * along, start.z});
    r->object().transform.SetEulerAngles({0, 0, angle});
    const float t = _visible > 1 ? static_cast<float>(i) / static_cast<float>(_visible - 1) : 0;
    engine::Color c = r->color;
    c.a = nearAlpha + (farAlpha - nearAlpha) * t;
    r->color = c;
  }
}

WB_REGISTER_COMPONENT(AimLine, "AimLine") {
  t.WB_FIELD(playerController)
      .WB_FIELD(origin)
      .WB_FIELD(dot)
      .WB_FIELD(spacing)
      .WB_FIELD(nearAlpha)
      .WB_FIELD(farAlpha)
      .WB_FIELD(maxDots);
}

}  // namespace Whirlboom
