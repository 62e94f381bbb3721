// Turns one pull of the trigger into a fan of projectiles, with its own ammunition and pause
// between shots. The hero and shooting goblins use the same weapon.
#pragma once

#include "audio/sound_effect_type.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/data/template_ref.h"

class Weapon : public engine::Component {
 public:
  float range = 0;
  float delayBetweenShotsSeconds = 0;
  float projectileSpeed = 0;
  int projectilesPerShot = 0;
  float spreadRangeDegrees = 0;
  int pierceThroughTimes = 0;
  int damage = 0;
  int defaultAmmoAmount = 0;
  int ammoLeft = 0;
  engine::TemplateRef projectilePrefab;
  // Raised after every accepted shot; a goblin's template binds its shot's sound to it.
  engine::Event<> onFire;
  // Played by the hero's controller when he fires, not by the weapon.
  Whirlboom::Audio::SoundEffectType shootSoundType = Whirlboom::Audio::SoundEffectType::ShotgunShot;

  // 100 / spread, truncated; a spread of 0 (perfect aim) saturates to the largest int.
  int Accuracy() const;
  // 1 / delay, truncated; no delay saturates to the largest int.
  int RateOfFire() const;
  float WaitTillNextShotSeconds() const { return waitTillNextShotSeconds; }

  // True when the shot happened. `direction` is used as given (callers pass a unit vector).
  bool Fire(engine::Vec2 originPoint, engine::Vec2 direction);

 protected:
  void Start() override;
  void PhysicsStep() override;

 private:
  float waitTillNextShotSeconds = 0;
};
