/*
 * Checks when sounds start, overlap, wait and are refused, by counting the active voices in the
 * mixer of a private world. A manager is built first and becomes the shared instance; players are
 * then made inactive and switched on by the test, which sets off their enable and start sounds.
 * The SoundEnabled switch on the manager governs sounds from both the manager and the players.
 * Frames are run by hand, so delays can be counted exactly.
 */
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include "audio/sound_effect_player.h"
#include "platform/audio/audio_system.h"
#include "platform/core/time.h"
#include "test_support.h"

namespace {

using testing_support::RunFrames;
using Whirlboom::Audio::SoundEffectPlayer;
using Whirlboom::Audio::SoundEffectType;
using Whirlboom::Audio::SoundManager;

class SoundManagerTest : public ::testing::Test {
 protected:
  // The component is filled in before it is attached, because attaching already runs the check for
  // an existing manager, as the last test shows. The object owns the component afterwards, and the
  // returned pointer is borrowed.
  SoundManager* MakeManager(const char* name, bool survive = false) {
    engine::Object* o = world.CreateObject(name);
    auto* source = o->AddComponent<engine::AudioSource>();
    auto m = std::make_unique<SoundManager>();
    m->dontDestroyOnLoad = survive;
    m->defaultAudioSource = engine::Ref<engine::AudioSource>(source);
    Whirlboom::Audio::SoundEffect shot;
    shot.type = SoundEffectType::ShotgunShot;
    for (const char* c : {"sfx_shotgun_1", "sfx_shotgun_2"})
      shot.audioClipVariations.push_back(&engine::AudioClips::Get(c));
    m->soundEffects.push_back(shot);
    return static_cast<SoundManager*>(o->AddComponent(std::move(m)));
  }
  SoundEffectPlayer* MakePlayer(bool onEnable, bool onStart, float delay = 0) {
    engine::Object* o = world.CreateObject("Player");
    // Inactive while it is being set up, so playOnEnable cannot fire before the test activates the
    // object.
    o->SetActive(false);
    auto p = std::make_unique<SoundEffectPlayer>();
    p->playOnEnable = onEnable;
    p->playOnStart = onStart;
    p->delayOnEnable = delay;
    p->delayOnStart = delay;
    auto* raw = static_cast<SoundEffectPlayer*>(o->AddComponent(std::move(p)));
    return raw;
  }
  int Voices() { return engine::AudioSystem::Of(&world)->mixer().ActiveVoices(); }

  engine::World world;
};

TEST_F(SoundManagerTest, PlaysOverlapAndTheSwitchSilencesNewOnes) {
  SoundManager* m = MakeManager("Sound");
  ASSERT_EQ(SoundManager::instance(), m);
  m->PlaySound(SoundEffectType::ShotgunShot);
  m->PlaySound(SoundEffectType::ShotgunShot);
  EXPECT_EQ(Voices(), 2);  // the second does not cut the first
  m->SoundEnabled = false;
  m->PlaySound(SoundEffectType::ShotgunShot);
  EXPECT_EQ(Voices(), 2);
  m->SoundEnabled = true;
  m->PlaySound(SoundEffectType::ShotgunShot);
  EXPECT_EQ(Voices(), 3);
}

// Enabling and starting each give one voice on first activation, making 2. Start does not run
// again when the object is switched off and on, so that adds just one, making 3.
TEST_F(SoundManagerTest, APlayerOnEnableAndStartPlaysTwiceThenOncePerEnable) {
  MakeManager("Sound");
  SoundEffectPlayer* p = MakePlayer(true, true);
  p->object().SetActive(true);
  RunFrames(world, 2);
  EXPECT_EQ(Voices(), 2);
  p->object().SetActive(false);
  p->object().SetActive(true);
  RunFrames(world, 1);
  EXPECT_EQ(Voices(), 3);
}

TEST_F(SoundManagerTest, APlayerWithItsOwnSourcePlaysThereAndObeysTheSwitch) {
  SoundManager* m = MakeManager("Sound");
  SoundEffectPlayer* p = MakePlayer(false, false);
  auto* own = p->object().AddComponent<engine::AudioSource>();
  p->audioSource = engine::Ref<engine::AudioSource>(own);
  p->object().SetActive(true);
  p->Play();
  EXPECT_EQ(Voices(), 1);
  // Stopping the manager's source must not touch this voice, which proves that the sound went to
  // the player's own source.
  m->defaultAudioSource->Stop();  // the default source's stop leaves it ringing
  RunFrames(world, 3);
  EXPECT_EQ(Voices(), 1);
  own->Stop();
  RunFrames(world, 3);
  EXPECT_EQ(Voices(), 0);
  m->SoundEnabled = false;
  p->Play();
  EXPECT_EQ(Voices(), 0);
}

TEST_F(SoundManagerTest, DelaysRunOnScaledTime) {
  MakeManager("Sound");
  SoundEffectPlayer* p = MakePlayer(true, false, 0.5f);
  // At time scale 0 the 120 frames add nothing to the delay, although they are two seconds of real
  // frames.
  engine::Time::SetTimeScale(0);
  p->object().SetActive(true);
  RunFrames(world, 120);
  EXPECT_EQ(Voices(), 0);
  engine::Time::SetTimeScale(0.5f);
  // At half speed 62 frames of 1/60 s give about 0.517 s of scaled time, just past the 0.5 s
  // delay.
  RunFrames(world, 62);
  EXPECT_EQ(Voices(), 1);
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndTheFirstStays) {
  SoundManager* first = MakeManager("Sound", true);
  // A value that differs from the default marks the first manager, so the last check shows that
  // its setting survived the second one's arrival.
  first->SoundEnabled = false;
  RunFrames(world, 1);
  SoundManager* second = MakeManager("Sound2", true);
  // The duplicate is already marked as destroyed when AddComponent returns, before a frame has
  // run.
  EXPECT_TRUE(second->object().IsDestroyed());
  RunFrames(world, 1);
  EXPECT_EQ(SoundManager::instance(), first);
  EXPECT_FALSE(SoundManager::instance()->SoundEnabled);
}

}  // namespace
