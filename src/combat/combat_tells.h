// What the player reads off a fighter before it matters: a trigger on its animator when a hit
// does not bring it down (a flash, a stagger), and a bool that is true for the last moments
// before its weapon can fire again, so a wind-up shows before every volley. onWindUp marks the
// wind-up's start, for a template to bind its sound to.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"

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
  engine::Event<> onWindUp;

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
