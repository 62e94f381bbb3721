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
  if (!spawner || !text) return;
  std::string count = std::to_string(spawner->enemiesKilled());
  if (text->GetText() != count) text->SetText(std::move(count));
}

WB_REGISTER_COMPONENT(GameOverScreen, "GameOverScreen") {
  t.WB_FIELD(enemySpawner).WB_FIELD(bodyCountText);
}

}  // namespace _local::Scripts
