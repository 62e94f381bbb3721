/*
 * Listens for the death of the LivingBeing on its own object and then has that whole object
 * destroyed after delaySeconds.
 */
#include "combat/corpse_cleanup.h"

#include "combat/living_being.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void CorpseCleanup::Start() {
  if (auto* lb = GetComponent<LivingBeing>()) lb->onDeath.Add(this, &CorpseCleanup::OnDeath);
}

void CorpseCleanup::OnDeath(LivingBeing*) {
  engine::Destroy(&object(), delaySeconds);
}

WB_REGISTER_COMPONENT(CorpseCleanup, "CorpseCleanup") {
  t.WB_FIELD(delaySeconds);
}

}  // namespace Whirlboom
