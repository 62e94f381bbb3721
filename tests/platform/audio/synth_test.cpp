/*
 * Feeds JSON descriptions to the synthesizer and checks the sample buffers that come back for
 * length, level, pitch, timing and repeatability, or the thrown DataError for its text. Effects
 * come out mono and music as interleaved stereo, and the numbers assume 48000 samples a second for
 * a channel. One test renders the same parsed score in one go and in slices and compares the two.
 * The last test looks clips up by name through AudioClips, which is reached through static calls,
 * so a fixture sets up its roots and clips and takes them away again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/clip_files.h"
#include "platform/data/assets.h"
#include "platform/data/load_context.h"

namespace {

using engine::AudioClip;
using engine::DataError;
using engine::Json;
using engine::audio::SynthesizeEffect;
using engine::audio::SynthesizeMusic;

Json Parse(const std::string& text) {
  return Json::parse(text);
}

// Frequency from upward zero crossings over the part of a mono signal that sounds.
double MeasuredFrequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    // Zero counts as already up, so a sample that lands exactly on zero gives one crossing, and a
    // stretch of silence adds no more than the one that enters it.
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  // The first and last of n crossings enclose n - 1 whole periods, so partial cycles at the ends
  // do not bend the result. At 440 Hz crossings lie about 109 samples apart. Fewer than two
  // crossings give 0, which also keeps the division away from a zero distance.
  return crossings > 1 ? (crossings - 1) * 48000.0 / static_cast<double>(last - first) : 0;
}

// Runs the function and returns the text of the DataError it throws. Other exception types pass
// through and fail the test. When nothing is thrown the fixed text comes back, so a caller
// searching for an expected message fails and can print why.
std::string Error(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const DataError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Synth, TheSameDataGivesTheSameSamples) {
  Json fx = Parse(R"({"layers": [
      {"wave": "noise", "freq": 9000, "lowPass": 5000, "lowPassEnd": 400, "drive": 1, "release": 0.2},
      {"wave": "square", "freq": 220, "slide": -12, "vibratoDepth": 0.5, "unison": 3, "detune": 12,
       "crushBits": 6, "crushRate": 11025}],
    "echo": {"delay": 0.05, "feedback": 0.4}})");
  // Noise, detuned voices, crushing and an echo are all in play, so hidden random or leftover
  // state in one of them would show up as a difference between two calls.
  AudioClip a = SynthesizeEffect(fx, "a.sfx.json"), b = SynthesizeEffect(fx, "a.sfx.json");
  ASSERT_FALSE(a.samples.empty());
  EXPECT_EQ(a.samples, b.samples);
  // Layer 0 is the noise layer. Changing its seed must change the samples, which shows that the
  // equality above does not come from a generator that ignores its seed.
  fx["layers"][0]["seed"] = 99;
  EXPECT_NE(SynthesizeEffect(fx, "a.sfx.json").samples, a.samples);
}

TEST(Synth, EffectLengthPeakAndEnds) {
  Json fx = Parse(R"({"layers": [{"wave": "saw", "freq": 300, "attack": 0.01, "hold": 0.1,
                      "release": 0.09, "punch": 1}], "normalize": -6})");
  AudioClip c = SynthesizeEffect(fx, "fx.sfx.json");
  EXPECT_EQ(c.channels, 1);
  // 0.01 + 0.1 + 0.09 is 0.2 s, and 0.2 * 48000 is 9600 samples.
  EXPECT_EQ(c.samples.size(), 9600u);  // attack + hold + release
  float peak = 0;
  for (float s : c.samples) peak = std::fmax(peak, std::fabs(s));
  // A normalize of -6 is in decibels relative to full scale: 10^(-6/20) is a peak of about 0.501,
  // whatever the punch and the waveform did before.
  EXPECT_NEAR(peak, std::pow(10.0f, -6.0f / 20), 1e-4f);
  // Starts and ends at rest: no click on either side.
  EXPECT_LT(std::fabs(c.samples.front()), 0.01f);
  EXPECT_LT(std::fabs(c.samples.back()), 1e-4f);
}

TEST(Synth, PitchesFollowTheWrittenFrequencyAndNotes) {
  Json fx = Parse(R"({"layers": [{"wave": "sine", "freq": 440, "hold": 0.5}]})");
  AudioClip c = SynthesizeEffect(fx, "fx.sfx.json");
  EXPECT_NEAR(MeasuredFrequency(c.samples, 0, 24000), 440, 1);

  struct Case {
    const char* note;
    double hz;
  };
  // Notes follow equal temperament around A4 = 440 Hz. C4 lies nine semitones below it, and 440 *
  // 2^(-9/12) is 261.63. The sharp and the flat check both accidentals. The hit "x" names no pitch
  // and the layer gives no freq, and 440 Hz is expected then.
  const Case notes[] = {{"A4", 440}, {"C4", 261.63}, {"F#3", 185.0}, {"Bb2", 116.54}, {"x", 440}};
  for (const Case& n : notes) {
    SCOPED_TRACE(n.note);
    Json music = Parse(R"({"tempo": 60, "stepsPerBeat": 1,
        "instruments": {"tone": {"layers": [{"wave": "sine", "release": 0.01}]}},
        "patterns": {"p": {"tone": "N - -"}}, "order": ["p"]})");
    // The two "-" steps hold the note on. At 60 bpm and one step a beat a step lasts a second, so
    // the note sounds for three.
    music["patterns"]["p"]["tone"] = std::string(n.note) + " - -";
    AudioClip m = SynthesizeMusic(music, "m.music.json");
    std::vector<float> left;
    // Left and right samples alternate, so taking the even indices gives one channel, in which an
    // index is a frame again.
    for (std::size_t i = 0; i < m.samples.size(); i += 2) left.push_back(m.samples[i]);
    // The window runs from 0.1 s to 2 s, clear of the note's start and of its end at 3 s. The
    // tolerance of 0.3 percent is far below a semitone, which is about 6 percent, so a
    // neighbouring note cannot pass.
    EXPECT_NEAR(MeasuredFrequency(left, 4800, 96000), n.hz, n.hz * 0.003);
  }
}

TEST(Synth, NotesStartOnTheirStepsAndTheLoopIsExactlyOnePass) {
  // 150 bpm, 4 steps a beat: 0.1 s a step.
  Json music = Parse(R"({"tempo": 150,
      "instruments": {"tick": {"gate": false, "layers": [{"wave": "square", "hold": 0.01, "release": 0.01}]}},
      "patterns": {"p": {"tick": ". . x . | . . . ."}}, "order": ["p", "p-3"]})");
  AudioClip m = SynthesizeMusic(music, "m.music.json");
  EXPECT_EQ(m.channels, 2);
  // Two passes of 8 steps at 4800 frames, in two channels, make 153600 samples. The "|" in the
  // track takes up no step.
  ASSERT_EQ(m.samples.size(), 2u * 16 * 4800);
  // Takes a range in frames and returns the peak over both channels, hence the doubled indices.
  auto loudIn = [&](std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) p = std::fmax(p, std::fabs(m.samples[i]));
    return p;
  };
  // The hit is on the third step, so it starts at frame 2 * 4800 = 9600. Before that the samples
  // must be exactly zero, not merely quiet.
  EXPECT_EQ(loudIn(0, 9600), 0.0f);
  EXPECT_GT(loudIn(9600, 10000), 0.1f);
  // The hit lasts 0.01 + 0.01 s, or 960 frames, and is over by frame 10560. Silence then reaches
  // to the hit of the second pass at 38400 + 9600 = 48000.
  EXPECT_EQ(loudIn(12000, 48000), 0.0f);
  EXPECT_GT(loudIn(38400 + 9600, 38400 + 10000), 0.1f);  // the second pass; hits ignore "-3"
}

// What rings past the loop's end is added onto its start: the looped clip equals the
// unlooped rendering folded over, so the last sample runs into the first one.
TEST(Synth, MusicLoopFoldsItsTailOntoItsStart) {
  Json music =
      engine::ReadJsonFile(std::string(WB_FIXTURE_DIR) + "/audio/music/tune_short.music.json");
  AudioClip looped = SynthesizeMusic(music, "tune_short.music.json");
  music["loop"] = false;
  AudioClip once = SynthesizeMusic(music, "tune_short.music.json");
  const std::size_t n = looped.samples.size();
  ASSERT_EQ(n, 2u * 2 * 48000);                   // sixteen steps at 120 bpm
  ASSERT_GT(once.samples.size(), n + 2 * 48000);  // the echo rings on for a while
  float largestDiff = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float folded = once.samples[i];
    // A tail longer than the loop wraps round more than once, so the samples at i + n, i + 2n and
    // so on are all added. n is even, which keeps left on left and right on right.
    for (std::size_t k = i + n; k < once.samples.size(); k += n) folded += once.samples[k];
    largestDiff = std::fmax(largestDiff, std::fabs(folded - looped.samples[i]));
  }
  // The sums here and in the renderer may round differently, so the comparison leaves a small
  // tolerance.
  EXPECT_LT(largestDiff, 1e-5f);
  float largestStep = 0;
  // Going back two samples stays in the same channel. The largest step found inside the clip
  // becomes the limit for the seam below.
  for (std::size_t i = 2; i < n; ++i)
    largestStep = std::fmax(largestStep, std::fabs(looped.samples[i] - looped.samples[i - 2]));
  // The jump from a channel's last sample to its first, which is what a looping player makes, may
  // not exceed a step that the music contains anyway. A larger one could be heard as a click.
  for (int ch = 0; ch < 2; ++ch)
    EXPECT_LE(std::fabs(looped.samples[ch] - looped.samples[n - 2 + ch]), largestStep);
  EXPECT_GT(std::fabs(looped.samples[0]), 1e-4f);  // the tail really reached the start
}

// Music made a step at a time (as a browser does over its frames) has exactly the samples of
// music made in one go: loops folded or not, levelled by normalize or by volume.
TEST(Synth, MusicMadeInSlicesEqualsMusicMadeAtOnce) {
  const std::string fixture = std::string(WB_FIXTURE_DIR) + "/audio/music/tune_short.music.json";
  Json once = engine::ReadJsonFile(fixture);
  once["loop"] = false;
  Json normalized = engine::ReadJsonFile(fixture);
  // An effect that gives both volume and normalize is rejected, as the bad-data test checks, so
  // the one is taken out before the other is put in.
  normalized.erase("volume");
  normalized["normalize"] = -6;
  const std::string shipped =
      std::string(WB_ASSET_DIR) + "/music/gameplay/music_gameplay_1.music.json";
  const std::pair<std::string, Json> cases[] = {
      {"looped", engine::ReadJsonFile(fixture)},
      {"once", once},
      {"normalized", normalized},
      {"shipped", engine::ReadJsonFile(shipped)},
  };
  for (const auto& [name, j] : cases) {
    SCOPED_TRACE(name);
    // Both renderings read the same parsed score, so a difference between them can only come from
    // the rendering.
    auto score = engine::audio::ReadMusic(j, name + ".music.json");
    const AudioClip whole = engine::audio::RenderMusic(*score);
    engine::audio::MusicRender slices(*score);
    // Starts at one because the call that returns true ends the loop without running the
    // increment.
    int steps = 1;
    // A deadline already past: every call does one small step.
    while (!slices.Work(std::chrono::steady_clock::now())) ++steps;
    const AudioClip made = slices.Take();
    // Shows that the work really was split. If the first call did everything, the comparison below
    // would say nothing about slices.
    EXPECT_GT(steps, 20);
    ASSERT_FALSE(whole.samples.empty());
    EXPECT_EQ(made.channels, 2);
    EXPECT_TRUE(made.samples == whole.samples);  // bit for bit, without printing millions
  }
}

TEST(Synth, BadDataNamesTheFileAndTheField) {
  const std::string layer = R"({"wave": "sine"})";
  // A valid instrument list shared by the music cases, so that the fault in a case is the one its
  // own text brings in.
  const std::string instruments = R"("instruments": {"bass": {"layers": [{"wave": "saw"}]}})";
  struct Case {
    bool music;
    std::string json;
    std::string expected;
  };
  // The expected text is a part of the message, starting at the path of the field. List entries in
  // a path count from 0, as in "order[1]" for the second, while steps count from 1: in "C2 H2" the
  // bad note is step 2.
  const Case cases[] = {
      {false, R"({"layers": [{"wave": "sqaure"}]})", "layers[0].wave: unknown waveform \"sqaure\""},
      {false, R"({"layers": [{"freq": 200}]})", "layers[0].wave: is missing"},
      {false, R"({"layers": []})", "layers: expected a non-empty list"},
      {false, R"({})", "layers: is missing"},
      {false, R"([1, 2])", "expected an object"},
      {false, R"({"layers": [{"wave": "sine", "frequency": 2}]})",
       "layers[0].frequency: unknown key"},
      {false, R"({"layers": [{"wave": "sine", "freq": -5}]})",
       "layers[0].freq: -5 is out of range"},
      {false, R"({"layers": [{"wave": "sine", "release": "long"}]})",
       "layers[0].release: expected a number"},
      {false, R"({"layers": [{"wave": "sine", "lowPass": 5}]})",
       "layers[0].lowPass: a cutoff is 20 Hz"},
      {false, R"({"layers": [{"wave": "sine", "crushBits": 4.5}]})",
       "layers[0].crushBits: expected an integer"},
      {false, R"({"layers": [{"wave": "sine"}], "volume": 1, "normalize": -3})",
       "volume: give either"},
      {false, R"({"layers": [{"wave": "sine"}], "echo": {"feedback": 0.5}})",
       "echo.delay: an echo needs"},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "C2 H2"}}, "order": ["a"]})",
       "patterns.a.bass: step 2: \"H2\" is not a note"},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "- C2"}}, "order": ["a"]})",
       "patterns.a.bass: step 1: \"-\" holds nothing"},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "C2:3"}}, "order": ["a"]})",
       "patterns.a.bass: step 1: \"C2:3\": the loudness"},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "C2 .", "bass/2": "C3"}}, "order": ["a"]})",
       "patterns.a: track \"bass/2\" has 1 steps, track \"bass\" has 2"},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"drums": "x"}}, "order": ["a"]})",
       "patterns.a.drums: no instrument named \"drums\""},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "C2"}}, "order": ["a", "b"]})",
       "order[1]: no pattern named \"b\""},
      {true,
       R"({"tempo": 120, )" + instruments +
           R"(, "patterns": {"a": {"bass": "C2"}}, "order": ["a+x"]})",
       "order[0]: \"a+x\": write a transposition"},
      {true, R"({)" + instruments + R"(, "patterns": {"a": {"bass": "C2"}}, "order": ["a"]})",
       "tempo: is missing"},
      {true,
       R"({"tempo": 120, "instruments": {"pad": {"layers": [{"wave": "saw", "hold": 1}]}}, "patterns": {"a": {"pad": "C2"}}, "order": ["a"]})",
       "instruments.pad.layers[0].hold: a gated instrument holds"},
      {true,
       R"({"tempo": 120, "instruments": {"pad": {"layers": [)" + layer +
           R"(], "pitch": 2}}, "patterns": {"a": {"pad": "C2"}}, "order": ["a"]})",
       "instruments.pad.pitch: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string file = c.music ? "bad.music.json" : "bad.sfx.json";
    Json j = Json::parse(c.json);
    std::string error = Error([&] {
      if (c.music)
        SynthesizeMusic(j, file);
      else
        SynthesizeEffect(j, file);
    });
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // message to open with the file name.
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Clips and asset roots outlive a single test, so they are set up and cleared around each one.
// TearDown runs even after a failed ASSERT, which keeps the fixture folder out of later tests.
class ClipLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::AddRoot(std::string(WB_FIXTURE_DIR) + "/audio");
    engine::AudioClips::Clear();
  }
  void TearDown() override {
    engine::AudioClips::Clear();
    engine::Assets::ResetRoots();
  }
};

TEST_F(ClipLibraryTest, FindsClipsByNameOnceAndReportsBadFiles) {
  const AudioClip* beep = engine::AudioClips::Find("fx_beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name, "fx_beep");
  EXPECT_NEAR(beep->LengthSeconds(), 0.5f, 1e-3f);
  // Comparing addresses shows that the second lookup returned the clip already held, not an equal
  // copy.
  EXPECT_EQ(&engine::AudioClips::Get("fx_beep"), beep);  // synthesized once
  EXPECT_EQ(engine::AudioClips::Get("tune_short").channels, 2);
  // For an unknown name Find returns null while Get throws. A file that exists but holds bad data
  // makes Find throw too, as the fx_broken check shows.
  EXPECT_EQ(engine::AudioClips::Find("nothing_here"), nullptr);
  EXPECT_NE(Error([] {
              engine::AudioClips::Get("nothing_here");
            }).find("no audio clip named nothing_here"),
            std::string::npos);
  std::string broken = Error([] { engine::AudioClips::Find("fx_broken"); });
  EXPECT_NE(broken.find("fx_broken.sfx.json: layers[0].wave"), std::string::npos) << broken;
  auto names = engine::AudioClips::Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "tune_short"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "fx_beep"), names.end());
}

}  // namespace
