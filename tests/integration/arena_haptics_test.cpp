// The arena's vibrations on its own data: a short one for a hit the hero lives through, none
// for the blow that kills him, a long one for the goblin king's fall, none with the sound off.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_manager.h"
#include "platform/services/haptics.h"
#include "quiet_arena.h"

namespace {

using testing_support::RunFrames;

TEST(ArenaHaptics, AHitAndTheKingsFallShakeThePhoneUnlessTheSoundIsOff) {
  std::vector<int> felt;
  engine::Haptics::SetHandler([&](int ms) { felt.push_back(ms); });
  arena_test::QuietArena arena;
  RunFrames(arena.world, 2);
  auto* hero = arena.hero->GetComponent<Whirlboom::LivingBeing>();
  hero->health = 3;
  hero->TakeDamage(1);
  RunFrames(arena.world, 1);
  ASSERT_EQ(felt.size(), 1u);
  EXPECT_GT(felt[0], 0);
  EXPECT_LE(felt[0], 100) << "a hit is a short buzz";

  auto* boss = arena.world.CreateObject("Boss")->AddComponent<Whirlboom::LivingBeing>();
  boss->startingHealth = boss->defaultRevivalHealth = boss->maxHealth = 1;
  arena.spawner->BossKilled(boss);
  ASSERT_EQ(felt.size(), 2u);
  EXPECT_GT(felt[1], felt[0]);

  Whirlboom::Audio::SoundManager::instance()->SoundEnabled = false;
  RunFrames(arena.world, 120);  // past the hit's grace time
  hero->TakeDamage(1);
  EXPECT_EQ(hero->health, 1) << "the hit landed";
  arena.spawner->BossKilled(boss);
  EXPECT_EQ(felt.size(), 2u);
  Whirlboom::Audio::SoundManager::instance()->SoundEnabled = true;

  RunFrames(arena.world, 120);
  hero->TakeDamage(1);  // the killing blow
  EXPECT_FALSE(hero->IsAlive());
  EXPECT_EQ(felt.size(), 2u);
  engine::Haptics::SetHandler(nullptr);
}

}  // namespace
