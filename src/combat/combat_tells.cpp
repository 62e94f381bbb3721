/*
 * Turns combat state into animator cues: the damage event sets a trigger, while update polls the
 * weapon's remaining wait for the charging bool. The bool is written only when the state changes,
 * and onWindUp is raised only on the change to charging.
 */
#include "combat/combat_tells.h"

#include "combat/living_being.h"
#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void CombatTells::Start() {
  _animator = engine::Ref<engine::Animator>(object().GetComponent<engine::Animator>());
  LivingBeing* lb = object().GetComponent<LivingBeing>();
  _being = engine::Ref<LivingBeing>(lb);
  if (lb && !hurtTrigger.empty()) lb->onDamageTaken.Add(this, &CombatTells::Hurt);
}

void CombatTells::Hurt(LivingBeing* lb) {
  engine::Animator* a = _animator.get();
  if (a && lb->IsAlive()) a->SetTrigger(hurtTrigger);
}

void CombatTells::Update() {
  engine::Animator* a = _animator.get();
  const Weapon* w = weapon.get();
  if (!a || !w) return;
  const LivingBeing* lb = _being.get();
  // With a lead of 0.8 s, a wait of 2 s is not yet charging and one of 0.5 s is. Death or running
  // out of ammo ends it; an object without a LivingBeing counts as alive.
  const bool charging = (!lb || lb->IsAlive()) && w->ammoLeft > 0 &&
                        w->WaitTillNextShotSeconds() <= chargeLeadSeconds;
  if (charging == _charging) return;
  _charging = charging;
  a->SetBool(chargingBool, charging);
  if (charging) onWindUp.Raise();
}

WB_REGISTER_COMPONENT(CombatTells, "CombatTells") {
  t.WB_FIELD(hurtTrigger)
      .WB_FIELD(weapon)
      .WB_FIELD(chargingBool)
      .WB_FIELD(chargeLeadSeconds)
      .WB_FIELD(onWindUp);
}

}  // namespace Whirlboom
