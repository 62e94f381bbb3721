// What the player reads off a fighter before it matters: a trigger on its animator when a hit
// does not bring it down (a flash, a stagger), and a bool that is true for the last moments
// before its weapon can fire again, so a wind-up shows before every volley.
#pragma once

#include <string>

#include "audio/sound_effect_type.h"
#include "platform/core/component.h"

namespace engine {
class Animator;
}
class Weapon;

namespace Whirlboom {

class LivingBeing;

class CombatTells : public engine::Component {
 public:
  std::string hurtTrigger = "hurt";  // empty: no hurt cue
  engine::Ref<Weapon> weapon;        // none: no wind-up cue
  std::string chargingBool = "charging";
  float chargeLeadSeconds = 0.8f;  // of the weapon's wait between shots
  Audio::SoundEffectType chargeSound = Audio::SoundEffectType::BossWindUp;
  bool playChargeSound = false;  // as the wind-up begins

 protected:
  void Start() override;
  void Update() override;

 private:
  void Hurt(LivingBeing* lb);

  engine::Ref<engine::Animator> _animator;
  engine::Ref<LivingBeing> _being;
  bool _charging = false;
};

}  // namespace Whirlboom
