#include "story/intro_goblin_tuning.h"

#include "combat/enemy_ai.h"
#include "platform/data/reflect.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"

namespace Whirlboom::CutScenes {

void IntroGoblinTuning::Start() {
  // The stored flag is the one the run started with: the intro stores it only at its end.
  // Read as it is stored: a damaged flag is the director's and the HUD's to report, not a
  // third time here.
  const char* key = Storage::PlayerPreferences::IntroFinishedKey;
  if (engine::Settings::GetInt(key, 0) != 1) return;
  if (auto* e = enemy.get()) e->speed = speed;
  if (auto* m = meleeAttack.get()) {
    m->damage = damage;
    m->knockBackForce = knockBackForce;
  }
}

WB_REGISTER_COMPONENT(IntroGoblinTuning, "IntroGoblinTuning") {
  t.WB_FIELD(enemy).WB_FIELD(meleeAttack).WB_FIELD(speed).WB_FIELD(damage).WB_FIELD(knockBackForce);
}

}  // namespace Whirlboom::CutScenes
