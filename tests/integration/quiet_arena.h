// The real arena, loaded in this process past its intro, with no goblins: the spawner is off
// and the intro's first goblin is gone. Tests bring in what they need.
#pragma once

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/physics/physics.h"
#include "platform/storage/settings.h"
#include "run/power_ups/base_power_up.h"
#include "test_support.h"

namespace arena_test {

struct QuietArena {
  engine::World world;
  engine::Object* hero = nullptr;
  PlayerController* controller = nullptr;
  engine::Rigidbody2D* body = nullptr;
  Whirlboom::EnemySpawner* spawner = nullptr;

  QuietArena() {
    engine::Settings::DeleteAll();
    engine::Settings::SetInt("WB_IntroPart1Played", 1);
    engine::Settings::SetInt("WB_IntroFinished", 1);
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
    engine::InstallSceneLoading(world);
    EXPECT_TRUE(world.LoadSceneNow("Game"));
    spawner = world.FindByPath("EnemySpawner")->GetComponent<Whirlboom::EnemySpawner>();
    spawner->SetEnabled(false);
    world.FindByPath("FirstGoblin")->SetActive(false);
    hero = world.FindWithTag("Player");
    controller = hero->GetComponent<PlayerController>();
    body = hero->GetComponent<engine::Rigidbody2D>();
  }
  ~QuietArena() {
    engine::Settings::DeleteAll();
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
  }
  QuietArena(const QuietArena&) = delete;
  QuietArena& operator=(const QuietArena&) = delete;
};

}  // namespace arena_test
