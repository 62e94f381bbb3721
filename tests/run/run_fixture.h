// A small arena for the run-flow tests, built in code: a hero, a spawner that only counts
// kills, the reward controller the level controller reaches it through, and the level
// controller with a HUD and its screens as plain objects.
#pragma once

#include <functional>
#include <memory>

#include "../combat/combat_fixture.h"
#include "combat/enemy_spawner.h"
#include "platform/core/app_focus.h"
#include "platform/core/time.h"
#include "platform/screens/rating_prompt.h"
#include "platform/storage/settings.h"
#include "run/get_extra_life_screen.h"
#include "run/level_controller.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"

namespace run_test {

struct RunWorld {
  engine::World& world;
  combat_test::Hero hero;
  Whirlboom::EnemySpawner* spawner = nullptr;
  Whirlboom::RewardController* rewards = nullptr;
  Whirlboom::LevelController* level = nullptr;
  Whirlboom::GetExtraLifeScreen* extraLife = nullptr;
  engine::Object *hud = nullptr, *gameOver = nullptr, *extraLifeScreen = nullptr, *pause = nullptr,
                 *victory = nullptr, *crossbowText = nullptr;

  // The level controller's object stays inactive until Begin(), so tests can add listeners
  // and settings first.
  explicit RunWorld(engine::World& w, combat_test::BeingStats heroStats = {2, 2, 2})
      : world(w), hero(combat_test::MakeHero(w, {}, heroStats)) {
    auto s = std::make_unique<Whirlboom::EnemySpawner>();
    s->enemyTag = "Enemy";
    spawner = static_cast<Whirlboom::EnemySpawner*>(
        w.CreateObject("EnemySpawner")->AddComponent(std::move(s)));
    spawner->SetEnabled(false);  // it only counts kills here
    auto r = std::make_unique<Whirlboom::RewardController>();
    r->enemySpawner = engine::Ref<Whirlboom::EnemySpawner>(spawner);
    r->powerUpKillDropChance = -1;  // no drops
    r->killStreakDropChanceModifier = 0;
    r->maximumKillsWithoutPowerups = 1 << 20;
    rewards = static_cast<Whirlboom::RewardController*>(
        w.CreateObject("RewardController")->AddComponent(std::move(r)));

    hud = w.CreateObject("HUD");
    gameOver = w.CreateObject("GameOverScreen");
    extraLifeScreen = w.CreateObject("ExtraLifeScreen");
    extraLife = extraLifeScreen->AddComponent<Whirlboom::GetExtraLifeScreen>();
    pause = w.CreateObject("PauseScreen");
    victory = w.CreateObject("VictoryScreen");
    crossbowText = w.CreateObject("CrossbowUnlocked", &victory->transform);

    engine::Object* levelObject = w.CreateObject("LevelController");
    levelObject->SetActive(false);
    level = levelObject->AddComponent<Whirlboom::LevelController>();
    using engine::Ref;
    level->hud = Ref<engine::Object>(hud);
    level->gameOverScreen = Ref<engine::Object>(gameOver);
    level->getExtraLifeScreen = Ref<engine::Object>(extraLifeScreen);
    level->pauseScreen = Ref<engine::Object>(pause);
    level->victoryScreen = Ref<engine::Object>(victory);
    level->victoryCrossbowUnlockedText = Ref<engine::Object>(crossbowText);
    level->rewardSystem = Ref<Whirlboom::RewardController>(rewards);
    level->playerLivingBeing = Ref<Whirlboom::LivingBeing>(hero.being);
    level->playerController = Ref<PlayerController>(hero.controller);
  }

  // Starts the run: the controller wakes, starts and checks the hero from the next step.
  void Begin() {
    level->object().SetActive(true);
    testing_support::RunFrames(world, 1);
  }
  void Kills(int n) {
    for (int i = 0; i < n; ++i) spawner->EnemyKilled(nullptr);
  }
  // The hero's death, seen by the lose check at the next physics step.
  void HeroDies() {
    hero.being->TakeDamage(1000);
    testing_support::RunFrames(world, 1);
  }
  bool Shown(const engine::Object* o) const { return o->ActiveSelf(); }
};

// Stored settings in memory, a fixed clock for the rating prompt, a registry of power-ups and
// an app focus that no earlier test left behind.
class RunFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::SetFolder("");
    engine::Settings::DeleteAll();
    previousClock_ = engine::RatingPrompt::SetClock([] { return 29'500'000LL; });
    engine::AppFocus::Set(true);
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
  }
  void TearDown() override {
    engine::RatingPrompt::SetClock(std::move(previousClock_));
    engine::Settings::DeleteAll();
    engine::AppFocus::Set(true);
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
  }

  testing_support::FixtureAssets assets;
  engine::World world;

 private:
  engine::RatingPrompt::Clock previousClock_;
};

}  // namespace run_test
