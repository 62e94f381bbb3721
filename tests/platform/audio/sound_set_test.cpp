// The game's own sound set: every clip the game asks for by name exists, synthesizes, stays
// below full scale and on the centre line, the music loops run into themselves without a seam,
// and sounds that must not be mistaken for each other are apart in colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/analysis.h"
#include "platform/audio/audio.h"
#include "platform/data/assets.h"

namespace {

using engine::AudioClip;
using engine::AudioClips;

float Peak(const AudioClip& c) {
  float p = 0;
  for (float s : c.samples) p = std::fmax(p, std::fabs(s));
  return p;
}

class SoundSetTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::ResetRoots();
    AudioClips::Clear();
  }
  void TearDown() override { AudioClips::Clear(); }
};

TEST_F(SoundSetTest, EveryClipTheGameNamesIsThereAndBelowFullScale) {
  const char* effects[] = {
      "sfx_shotgun_1",       "sfx_shotgun_2",       "sfx_shotgun_3",         "sfx_big_explosion",
      "sfx_small_explosion", "sfx_player_hurt",     "sfx_enemy_hit_1",       "sfx_enemy_hit_2",
      "sfx_enemy_hit_3",     "sfx_item_picked_up",  "sfx_enter_slow_motion", "sfx_exit_slow_motion",
      "sfx_fireball_launch", "sfx_crossbow_shot_1", "sfx_crossbow_shot_2",   "sfx_letter_1",
      "sfx_letter_2",        "sfx_letter_3",        "sfx_button_click",      "sfx_goblin_death_1",
      "sfx_goblin_death_2",  "sfx_boss_roar",       "sfx_power_up_worn_off", "jingle_victory",
      "jingle_game_over"};
  for (const char* name : effects) {
    SCOPED_TRACE(name);
    const AudioClip* c = AudioClips::Find(name);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->LengthSeconds(), 0.02f);
    EXPECT_LT(c->LengthSeconds(), 8.0f);
    EXPECT_LT(Peak(*c), 0.95f);
    EXPECT_GT(Peak(*c), 0.1f);  // audible: nothing normalized into the floor
  }
  // Every file below the asset roots loads, not just the ones listed.
  EXPECT_NO_THROW(AudioClips::LoadAll());
}

TEST_F(SoundSetTest, MusicLoopsAreSeamlessAndSitBelowTheEffects) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  };
  const Case loops[] = {{"music_menu_1", 20, 90},
                        {"music_gameplay_1", 30, 60},
                        {"music_gameplay_2", 30, 60},
                        {"music_tutorial_1", 20, 90}};
  const float effectPeak = Peak(AudioClips::Get("sfx_shotgun_1"));
  for (const Case& l : loops) {
    SCOPED_TRACE(l.name);
    const AudioClip& m = AudioClips::Get(l.name);
    ASSERT_EQ(m.channels, 2);
    EXPECT_GE(m.LengthSeconds(), l.minSeconds);
    EXPECT_LE(m.LengthSeconds(), l.maxSeconds);
    // About 12 dB under the effects.
    EXPECT_NEAR(20 * std::log10(Peak(m) / effectPeak), -12.0f, 3.0f);
    float largestStep = 0;
    const std::size_t n = m.samples.size();
    for (std::size_t i = 2; i < n; ++i)
      largestStep = std::fmax(largestStep, std::fabs(m.samples[i] - m.samples[i - 2]));
    for (std::size_t ch = 0; ch < 2; ++ch)
      EXPECT_LT(std::fabs(m.samples[ch] - m.samples[n - 2 + ch]), 0.25f * largestStep);
  }
}

TEST_F(SoundSetTest, EveryClipSitsOnTheCentreLine) {
  // An offset clicks where a clip starts and stops and eats headroom; the goblin king's roar had
  // 4 % of its peak.
  for (const std::string& name : AudioClips::Names()) {
    SCOPED_TRACE(name);
    const AudioClip& c = AudioClips::Get(name);
    EXPECT_LT(std::fabs(engine::audio::DcOffset(c)), 0.01 * Peak(c));
  }
}

TEST_F(SoundSetTest, TheFireballLaunchHasAColourOfItsOwn) {
  // A goblin's fireball is a wobbling tone over a thin crackle, so it is not heard as one more
  // bang or as slow motion setting in: those are shaped noise, and carry weight where it has
  // none.
  const AudioClip& fireball = AudioClips::Get("sfx_fireball_launch");
  const auto fireballOctaves = engine::audio::OctaveLevels(fireball);
  EXPECT_LT(engine::audio::SpectralFlatness(fireball), 0.2f);
  for (const char* other : {"sfx_big_explosion", "sfx_small_explosion", "sfx_enter_slow_motion",
                            "sfx_exit_slow_motion"}) {
    SCOPED_TRACE(other);
    const AudioClip& c = AudioClips::Get(other);
    EXPECT_GT(engine::audio::SpectralFlatness(c), 0.45f);
    EXPECT_GE(
        engine::audio::LargestOctaveDifference(fireballOctaves, engine::audio::OctaveLevels(c)),
        15.0f);
  }
}

}  // namespace
