// The arena's sounds where they belong, on its own data: a goblin's death cry, a shooter's
// fireball leaving the wand, the goblin king's roar as he arrives, his wind-up and his fall, the
// fall of a power-up wearing off, and the whooshes into and out of slow motion.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/sound_manager.h"
#include "platform/audio/audio_system.h"
#include "quiet_arena.h"

namespace {

using testing_support::RunFrames;
using Whirlboom::Audio::SoundEffectType;
using Whirlboom::Audio::SoundManager;

// Clips are made only where they can be heard: this arena has a sound device (the test
// command's dummy one), set up before the scene loads its clips.
struct SoundDevice {
  SoundDevice() { engine::AudioSystem::SetDeviceAllowed(true); }
  ~SoundDevice() { engine::AudioSystem::SetDeviceAllowed(false); }
};

struct ListeningArena : SoundDevice, arena_test::QuietArena {
  // Whether one of the clips of `type` sounds now.
  bool Hears(SoundEffectType type) {
    const std::vector<const engine::AudioClip*> sounding =
        engine::AudioSystem::Of(&world)->mixer().ActiveClips();
    for (const auto& effect : SoundManager::instance()->soundEffects) {
      if (effect.type != type) continue;
      for (const engine::AudioClip* c : effect.audioClipVariations)
        if (std::count(sounding.begin(), sounding.end(), c)) return true;
    }
    return false;
  }
  // Runs frame by frame, up to `frames`, until `type` is heard.
  bool HearsWithin(SoundEffectType type, int frames) {
    for (int i = 0; i < frames; ++i) {
      RunFrames(world, 1);
      if (Hears(type)) return true;
    }
    return false;
  }
  engine::Object* Copy(const char* name, engine::Vec2 at) {
    return engine::Instantiate(engine::Templates::Get(name), engine::Vec3{at.x, at.y, 0});
  }
};

TEST(ArenaSounds, EachHappeningIsHeardWithItsOwnSound) {
  ListeningArena arena;
  arena.hero->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
  RunFrames(arena.world, 2);

  engine::Object* goblin = arena.Copy("Goblin", {-3, 6});
  RunFrames(arena.world, 2);
  EXPECT_FALSE(arena.Hears(SoundEffectType::GoblinDeath));
  goblin->GetComponent<Whirlboom::LivingBeing>()->TakeDamage(5);
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::GoblinDeath, 2));

  arena.Copy("GoblinShooter", {3, 6});
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::FireballLaunch, 60)) << "at his first shot";

  EXPECT_FALSE(arena.Hears(SoundEffectType::BossRoar));
  engine::Object* boss = arena.Copy("Boss", {0, 10});
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::BossRoar, 2)) << "as he arrives";
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::BossWindUp, 60 * 4)) << "before his volley";
  EXPECT_FALSE(arena.Hears(SoundEffectType::BigExplosion));
  boss->GetComponent<Whirlboom::LivingBeing>()->Kill();
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::BigExplosion, 2)) << "as he falls";

  arena.controller->EnterSlowMotion();
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::EnteredSlowMotion, 2));
  arena.controller->ExitSlowMotion();
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::ExitSlowMotion, 2));

  const engine::Vec2 hero = arena.hero->transform.Position().xy();
  engine::Object* powerUp = arena.Copy("PowerUp_FastSpin", hero);
  const float active = powerUp->GetComponent<Whirlboom::BasePowerUp>()->secondsActive;
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::ItemPickedUp, 5));
  EXPECT_FALSE(
      arena.HearsWithin(SoundEffectType::PowerUpWornOff, static_cast<int>(active * 60) - 10));
  EXPECT_TRUE(arena.HearsWithin(SoundEffectType::PowerUpWornOff, 20)) << "when it wears off";
}

}  // namespace
