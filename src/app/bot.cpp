#include "app/bot.h"

#include <cmath>

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "run/power_ups/base_power_up.h"

namespace app {
namespace {

// Presses the bot makes land off every UI element, like a finger on the arena.
constexpr engine::Vec2 kOffUi{-1, -1};

float AngleBetween(engine::Vec2 a, engine::Vec2 b) {
  return std::fabs(engine::DeltaAngle(engine::AngleOf(a), engine::AngleOf(b)));
}

}  // namespace

void Bot::PollInput() {
  using engine::Vec2;
  engine::World& world = *engine::World::Current();
  engine::Object* heroObject = world.FindWithTag("Player");
  PlayerController* hero = heroObject ? heroObject->GetComponent<PlayerController>() : nullptr;
  auto release = [&] {
    engine::Input::PointerUp(kOffUi);
    holding_ = false;
    lastRelease_ = engine::Time::ScaledTime();
  };
  if (tapping_) {
    tapping_ = false;
    release();
    return;
  }
  if (!hero || !hero->IsActiveAndEnabled() || !hero->livingBeing() ||
      !hero->livingBeing()->IsAlive()) {
    if (holding_) release();
    return;
  }
  Weapon* weapon = hero->currentWeapon.get();
  const Vec2 pos = heroObject->transform.Position().xy();
  const Vec2 facing = heroObject->transform.Right();
  const float range = weapon ? weapon->range : 5.0f;
  const float halfSpread = weapon ? std::max(4.0f, weapon->spreadRangeDegrees * 0.35f) : 6.0f;

  // What is around: the nearest goblin, the goblins close by and their centre.
  float nearest = 1e9f;
  int crowd = 0;
  Vec2 crowdCentre;
  bool aimed = false;
  for (engine::Object* o : world.FindAllWithTag("Enemy")) {
    auto* lb = o->GetComponent<Whirlboom::LivingBeing>();
    if (!lb || !lb->IsAlive()) continue;
    Vec2 to = o->transform.Position().xy() - pos;
    float d = to.Length();
    nearest = std::min(nearest, d);
    if (d < 2.2f) {
      ++crowd;
      crowdCentre += o->transform.Position().xy();
    }
    if (d < range * 0.9f && AngleBetween(facing, to) < halfSpread + 20.0f / std::max(d, 1.0f))
      aimed = true;
  }

  bool fire = false;
  if (crowd >= 2) {
    // Out of the crowd: the recoil pushes against the facing, so face the crowd and shoot.
    Vec2 away = (pos - crowdCentre / static_cast<float>(crowd)).Normalized();
    fire = AngleBetween(facing, -away) < 25.0f || aimed;
  } else if (aimed) {
    fire = true;
  } else if (nearest > 4.0f) {
    // Nothing to shoot at: drift towards a power-up, or back towards the middle.
    Vec2 goal = pos * -1.0f;
    float best = 1e9f;
    for (const auto& o : world.Objects()) {
      auto* pu = o->GetComponent<Whirlboom::BasePowerUp>();
      if (!pu || o->IsDestroyed() || pu->IsPickedUp()) continue;
      float d = Vec2::Distance(o->transform.Position().xy(), pos);
      if (d < best) {
        best = d;
        goal = o->transform.Position().xy() - pos;
      }
    }
    if (goal.Length() > 2.0f) fire = AngleBetween(facing, -goal) < 10.0f;
  }

  const bool reloaded = engine::Time::ScaledTime() - lastRelease_ >= hero->reloadTime;
  const bool wantSlow = nearest < 3.5f && hero->slowMotionLeft() > 0.25f;
  if (fire && reloaded) {
    if (holding_) {
      release();
    } else {
      engine::Input::PointerDown(kOffUi);
      holding_ = true;
      tapping_ = true;
    }
  } else if (wantSlow && !holding_) {
    engine::Input::PointerDown(kOffUi);
    holding_ = true;
  } else if (holding_ && !wantSlow && nearest > 5.0f) {
    release();
  }
}

}  // namespace app
