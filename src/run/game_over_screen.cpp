/*
 * Copies the spawner's kill count into the count text each frame and picks the matching label,
 * writing a text only when its string differs.
 */
#include "run/game_over_screen.h"

#include <string>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"

namespace _local::Scripts {

void GameOverScreen::Update() {
  const Whirlboom::EnemySpawner* spawner = enemySpawner.get();
  engine::Text* text = bodyCountText.get();
  // Without a spawner or a count text the label stays untouched too.
  if (!spawner || !text) return;
  const int kills = spawner->enemiesKilled();
  std::string count = std::to_string(kills);
  if (text->GetText() != count) text->SetText(std::move(count));
  if (engine::Text* label = bodyCountLabel.get()) {
    // Exactly 1 takes labelOne; 0 and 2 both take labelMany.
    const std::string& wanted = kills == 1 ? labelOne : labelMany;
    if (label->GetText() != wanted) label->text.assign(wanted);
  }
}

WB_REGISTER_COMPONENT(GameOverScreen, "GameOverScreen") {
  t.WB_FIELD(enemySpawner)
      .WB_FIELD(bodyCountText)
      .WB_FIELD(bodyCountLabel)
      .WB_FIELD(labelOne)
      .WB_FIELD(labelMany);
}

}  // namespace _local::Scripts
