/*
 * Switches off the EnemyAI on its own object at start, counts the pause down in update, then
 * switches the AI back on and itself off.
 */
#include "combat/arrival_pause.h"

#include "combat/enemy_ai.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace _local::Scripts {

void ArrivalPause::Start() {
  _left = seconds;
  EnemyAI* ai = object().GetComponent<EnemyAI>();
  // An AI found already off is not held, so the pause does not switch it on later.
  if (!ai || !ai->Enabled() || seconds <= 0) {
    SetEnabled(false);
    return;
  }
  ai->SetEnabled(false);
  _held = engine::Ref<EnemyAI>(ai);
}

void ArrivalPause::Update() {
  _left -= engine::Time::DeltaTime();
  if (_left > 0) return;
  if (EnemyAI* ai = _held.get()) ai->SetEnabled(true);
  _held = {};
  SetEnabled(false);
}

WB_REGISTER_COMPONENT(ArrivalPause, "ArrivalPause") {
  t.WB_FIELD(seconds);
}

}  // namespace _local::Scripts
