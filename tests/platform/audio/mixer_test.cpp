/*
 * Checks the mixer by starting voices on small synthetic clips, mixing a chosen number of frames
 * and comparing single output samples, positions and voice counts with values worked out by hand.
 * Output is interleaved stereo, so frame n's left sample is at index 2 * n. Expected times rest on
 * 48000 output frames a second, which makes a 5 ms ramp 240 frames. Tests of a level change mix
 * past that ramp before they read the settled value.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio_test_util.h"

namespace {

using engine::Mixer;
using engine::VoiceId;
using engine::VoiceStart;
using namespace audio_test;

// The start data keeps the clip's address, so the clip has to be a named object that outlives the
// voice's use, not a temporary.
VoiceStart OneShot(const engine::AudioClip& clip, std::uint32_t owner = 1, float gain = 1) {
  VoiceStart s;
  s.clip = &clip;
  s.gain = gain;
  s.oneShot = true;
  s.owner = owner;
  return s;
}

// Unlike OneShot it leaves oneShot and gain at their defaults, and the pool test relies on this: a
// voice started here is not the one taken when the pool is full.
VoiceStart Playing(const engine::AudioClip& clip, bool loop, std::uint32_t owner = 1) {
  VoiceStart s;
  s.clip = &clip;
  s.loop = loop;
  s.owner = owner;
  return s;
}

TEST(Mixer, VoicesAddUpAndMonoReachesBothChannels) {
  Mixer m;
  // The stereo clip plays at gain 0.5, so each channel gets 0.2 + 0.15 + 0.1 * 0.5 = 0.4.
  auto a = Constant(4800, 0.2f), b = Constant(4800, 0.15f), st = Constant(4800, 0.1f, 2);
  ASSERT_NE(m.Start(OneShot(a)), 0u);
  ASSERT_NE(m.Start(OneShot(b)), 0u);
  ASSERT_NE(m.Start(OneShot(st, 1, 0.5f)), 0u);
  auto out = MixFrames(m, 64);
  EXPECT_NEAR(out[0], 0.4f, 1e-5f);  // one-shots start at full level
  EXPECT_NEAR(out[1], 0.4f, 1e-5f);
  EXPECT_EQ(m.ActiveVoices(), 3);
}

TEST(Mixer, RejectsClipsItCannotPlay) {
  Mixer m;
  engine::AudioClip empty, threeChannels = Constant(10, 0.1f, 3);
  // An id of 0 means no voice was started; here the start data names no clip at all.
  EXPECT_EQ(m.Start(VoiceStart{}), 0u);
  EXPECT_EQ(m.Start(OneShot(empty)), 0u);
  EXPECT_EQ(m.Start(OneShot(threeChannels)), 0u);
  EXPECT_EQ(m.ActiveVoices(), 0);
}

// Every way of silencing a voice glides: no step between frames is larger than a 5 ms ramp
// allows, and the voice is silent within 5 ms.
TEST(Mixer, SilencingNeverClicks) {
  struct Case {
    const char* name;
    std::function<void(Mixer&, VoiceId)> silence;
    // Pausing or turning the volume to 0 keeps the voice in its slot, while stopping gives the
    // slot up once the fade is over.
    bool staysActive;
  };
  const Case cases[] = {
      {"pause", [](Mixer& m, VoiceId id) { m.SetPaused(id, true); }, true},
      {"owner pause", [](Mixer& m, VoiceId) { m.SetOwnerPaused(7, true); }, true},
      {"owner volume 0", [](Mixer& m, VoiceId) { m.SetOwnerGain(7, 0); }, true},
      {"stop", [](Mixer& m, VoiceId id) { m.Stop(id); }, false},
      {"owner stop", [](Mixer& m, VoiceId) { m.StopOwner(7, true); }, false},
  };
  auto clip = Constant(48000, 0.6f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer m;
    VoiceId id = m.Start(OneShot(clip, 7));
    MixFrames(m, 32);
    c.silence(m, id);
    auto out = MixFrames(m, 480);
    // Starting from 0.6, the level before silencing, makes the first step count too, so a drop at
    // the very first frame is caught.
    float previous = 0.6f, largestStep = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      largestStep = std::fmax(largestStep, std::fabs(out[i] - previous));
      previous = out[i];
    }
    // A straight fade from 0.6 over 240 frames moves 0.0025 a frame; the extra 1e-4 allows for
    // rounding.
    EXPECT_LE(largestStep, 0.6f / 240 + 1e-4f);
    EXPECT_EQ(out[2 * 240], 0.0f);
    EXPECT_EQ(LastLeft(out), 0.0f);
    EXPECT_EQ(m.IsActive(id), c.staysActive);
  }
}

TEST(Mixer, OwnerGainScalesLiveAndOtherOwnersKeepTheirs) {
  Mixer m;
  auto clip = Constant(48000, 0.2f);
  m.Start(OneShot(clip, 1));
  m.Start(OneShot(clip, 2));
  m.SetOwnerGain(1, 0.5f);
  // 600 frames outlast the gain ramp, so the last frame shows the settled sum: 0.2 * 0.5 from
  // owner 1 and an untouched 0.2 from owner 2.
  auto out = MixFrames(m, 600);
  EXPECT_NEAR(LastLeft(out), 0.1f + 0.2f, 1e-5f);
}

TEST(Mixer, PauseHoldsThePlaceAndResumeGoesOnFromIt) {
  Mixer m;
  auto clip = Ramp(48000);
  VoiceId id = m.Start(Playing(clip, false));
  MixFrames(m, 4800);
  m.SetPaused(id, true);
  MixFrames(m, 480);  // fades
  // Read only after the fade, because the voice may still move while it fades out; from here on
  // the position must not change.
  double held = m.Position(id);
  MixFrames(m, 4800);
  EXPECT_DOUBLE_EQ(m.Position(id), held);
  EXPECT_TRUE(m.IsActive(id));
  m.SetPaused(id, false);
  auto out = MixFrames(m, 480);
  EXPECT_NEAR(m.Position(id), held + 0.01, 1e-9);
  // Back at full level, playing on from where it held.
  EXPECT_NEAR(LastLeft(out), (held * 48000 + 479) * 1e-4, 1e-3);
}

TEST(Mixer, LoopingWrapsAndOneShotEnds) {
  Mixer m;
  auto clip = Constant(1000, 0.3f);
  VoiceId once = m.Start(Playing(clip, false, 1));
  VoiceId looped = m.Start(Playing(clip, true, 2));
  auto out = MixFrames(m, 2500);
  EXPECT_FALSE(m.IsActive(once));
  EXPECT_TRUE(m.IsActive(looped));
  // 2500 frames are two full passes of 1000 and 500 frames of a third.
  EXPECT_NEAR(m.Position(looped), 500.0 / 48000, 1e-9);
  EXPECT_NEAR(out[2 * 1500], 0.3f, 1e-5f);  // only the looping voice is left
  EXPECT_NEAR(out[2 * 999], 0.6f, 1e-5f);
  m.SetLoop(looped, false);
  // The voice is at frame 500 of 1000, so without the loop it has 500 frames left and 600 are
  // enough to end it.
  MixFrames(m, 600);
  EXPECT_FALSE(m.IsActive(looped));
  EXPECT_EQ(m.ActiveVoices(), 0);
}

// Without a device the mixer is moved on by Advance; voices must end up where Mix would
// have taken them.
TEST(Mixer, AdvanceTakesVoicesWhereMixWould) {
  struct Case {
    int clipFrames, rate;
    bool loop;
    int frames;
  };
  // The cases sit on the edges: one frame before the end and exactly at it, then half speed, where
  // 1000 clip frames last 2000 output frames. The last one reads 44100 clip frames in a second,
  // which wraps a 777-frame loop 56 times and leaves it at frame 588.
  const Case cases[] = {
      {1000, 48000, false, 999},  {1000, 48000, false, 1000}, {1000, 48000, true, 2500},
      {1000, 24000, false, 1999}, {1000, 24000, true, 4999},  {777, 44100, true, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clipFrames << " frames at " << c.rate << " Hz, loop "
                                    << c.loop << ", " << c.frames << " frames");
    auto clip = Constant(c.clipFrames, 0.1f, 1, c.rate);
    Mixer mixed, advanced;
    VoiceId a = mixed.Start(Playing(clip, c.loop));
    VoiceId b = advanced.Start(Playing(clip, c.loop));
    MixFrames(mixed, c.frames);
    advanced.Advance(c.frames);
    EXPECT_EQ(mixed.IsActive(a), advanced.IsActive(b));
    EXPECT_DOUBLE_EQ(mixed.Position(a), advanced.Position(b));
  }
}

TEST(Mixer, OtherSampleRatesPlayAtTheirOwnSpeed) {
  Mixer m;
  auto clip = Constant(2400, 0.25f, 1, 24000);  // 0.1 s
  VoiceId id = m.Start(Playing(clip, false));
  MixFrames(m, 2400);
  EXPECT_NEAR(m.Position(id), 0.05, 1e-9);
  // Together with the first 2400 this makes 4801 output frames, one more than the 4800 that 0.1 s
  // lasts.
  MixFrames(m, 2401);
  EXPECT_FALSE(m.IsActive(id));
}

TEST(Mixer, LimiterKeepsTheSumInsideFullScaleAndLetsGo) {
  Mixer m;
  auto loud = Constant(4800, 0.9f), quiet = Constant(96000, 0.1f, 2);
  // Forty voices at 0.9 would sum to about 36 without the limiter. Their clips are as long as the
  // first mix, so only the quiet voice sounds in the second one.
  for (int i = 0; i < 40; ++i) m.Start(OneShot(loud, 1));
  m.Start(Playing(quiet, false, 2));
  auto out = MixFrames(m, 4800);
  EXPECT_LE(PeakOf(out), 0.8913f);
  EXPECT_GT(out[2 * 4000], 0.85f);  // limited, not crushed
  auto later = MixFrames(m, 48000);
  EXPECT_NEAR(LastLeft(later), 0.1f, 1e-4f);  // released once the loud voices ended
}

TEST(Mixer, FullPoolTakesTheOldestOneShotAndStaleIdsDoNothing) {
  Mixer m;
  auto clip = Constant(48000, 0.01f);
  VoiceId music = m.Start(Playing(clip, true));
  VoiceId oldest = m.Start(OneShot(clip));
  // Counting from 2 allows for the music and the oldest one-shot already started, so the pool is
  // exactly full after the loop.
  for (int i = 2; i < Mixer::kVoices; ++i) m.Start(OneShot(clip));
  EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
  VoiceId newest = m.Start(OneShot(clip));
  EXPECT_EQ(m.StolenVoices(), 1);
  EXPECT_TRUE(m.IsActive(music));
  EXPECT_FALSE(m.IsActive(oldest));
  EXPECT_TRUE(m.IsActive(newest));
  // The stale id names the reused slot's earlier voice: it must not reach the new one.
  m.Stop(oldest);
  m.SetPaused(oldest, true);
  EXPECT_TRUE(m.IsActive(newest));
  EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
}

}  // namespace
