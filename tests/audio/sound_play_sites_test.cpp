// Which sounds the game's code asks for by itself. Everything else (a goblin's shot and death
// cry, a power-up wearing off, the slow-motion whooshes) belongs to the templates, bound to
// their events in data: a fixture without those bindings must hear none of it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../combat/combat_fixture.h"
#include "audio/sound_manager.h"
#include "run/power_ups/base_power_up.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::BasePowerUp;
using Whirlboom::LivingBeing;
using Whirlboom::Audio::SoundEffectType;
using Whirlboom::Audio::SoundManager;

// The kinds asked of a manager that has no clips: it names each one once in a warning.
std::set<std::string> Requested(const LogCapture& log) {
  const std::string mark = "No sound for ";
  std::set<std::string> kinds;
  for (const std::string& line : log.Lines())
    if (auto at = line.find(mark); at != std::string::npos)
      kinds.insert(line.substr(at + mark.size()));
  return kinds;
}

TEST(SoundPlaySites, CodeAsksOnlyForTheHerosShotTheHurtAndThePickUp) {
  BasePowerUp::PurgeActivePowerUps();
  testing_support::FixtureAssets assets;
  engine::World world;
  combat_test::Hero hero = combat_test::MakeHero(world);
  hero.being->invincible = true;
  hero.weapon->shootSoundType = SoundEffectType::CrossbowShot;
  world.CreateObject("Sound")->AddComponent<SoundManager>();
  ASSERT_NE(SoundManager::instance(), nullptr);
  LogCapture log;

  engine::Object* goblin =
      engine::Instantiate(engine::Templates::Get("TestGoblin"), engine::Vec3{-4, 0, 0});
  Weapon* wand = combat_test::MakeWeapon(world, goblin, {.range = 8, .delay = 0.2f, .speed = 4});
  wand->projectilePrefab = engine::TemplateRef(&engine::Templates::Get("TestMissile"));
  wand->shootSoundType = SoundEffectType::FireballLaunch;
  goblin->GetComponent<_local::Scripts::EnemyAI>()->weapon = engine::Ref<Weapon>(wand);
  auto* being = goblin->GetComponent<LivingBeing>();
  being->damagedSound = SoundEffectType::EnemyHit;
  being->playDamagedSound = true;

  combat_test::Script(world, {{5, true}, {10, false}});
  RunFrames(world, 25);
  EXPECT_LT(hero.weapon->ammoLeft, hero.weapon->defaultAmmoAmount) << "the hero fired";
  EXPECT_LT(wand->ammoLeft, wand->defaultAmmoAmount) << "the goblin fired";
  being->TakeDamage(1);
  being->TakeDamage(1);
  EXPECT_FALSE(being->IsAlive());

  engine::Object* spin = engine::Instantiate(engine::Templates::Get("TestFastSpin"),
                                             hero.object->transform.Position());
  int wornOff = 0;
  spin->GetComponent<BasePowerUp>()->onPowerUpWornOff.Add([&](BasePowerUp*) { ++wornOff; });
  RunFrames(world, 6 * 60);
  EXPECT_EQ(wornOff, 1);

  EXPECT_EQ(Requested(log), (std::set<std::string>{"CrossbowShot", "EnemyHit", "ItemPickedUp"}))
      << log.Joined();
  BasePowerUp::PurgeActivePowerUps();
}

}  // namespace
