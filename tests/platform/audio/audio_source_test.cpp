/*
 * Checks how an AudioSource plays, pauses, mixes and ends its sounds, first without an audio
 * device and then with one. The fixture tests move time on by running world frames or by mixing by
 * hand, so their levels and times are exact numbers. The data tests load scenes and clips from the
 * fixture folder. The device tests choose an SDL driver through the environment and mostly poll
 * with a time limit, because the device runs on its own clock. Device permission, focus, asset
 * roots and the clip store are shared by the whole process, so a test that changes one has to put
 * it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/core/app_focus.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"

namespace {

using engine::AudioSource;
using engine::AudioSystem;
using engine::Object;
using engine::World;
using namespace audio_test;

// One frame is 800 samples at 48000 Hz, so 30 frames are half a second and 60 use up the
// one-second clip `second`.
constexpr float kFrame = 1.0f / 60.0f;
const std::string kFixtures = std::string(WB_FIXTURE_DIR) + "/audio";

// Gives each test a world with one speaker and no device. Voices then move only when a test runs
// frames or mixes, which makes the expected times computable.
class AudioSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    object = world.CreateObject("Speaker");
    source = object->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  engine::Mixer& mixer() { return AudioSystem::Of(&world)->mixer(); }
  // The level the source's voices sum to now, after any glide has settled.
  float Level() {
    // The 480 frames are 10 ms for a volume glide to finish. With the one frame read after them,
    // each call also moves the voices on by 481 samples, which tests that check the time have to
    // count.
    MixFrames(mixer(), 480);
    return LastLeft(MixFrames(mixer(), 1));
  }

  World world;
  Object* object = nullptr;
  AudioSource* source = nullptr;
  engine::AudioClip second = Constant(48000, 0.1f);
  engine::AudioClip shortTone = Constant(4800, 0.05f);
};

TEST_F(AudioSourceTest, WithoutDeviceTheClipRunsOnUnscaledFrameTime) {
  EXPECT_FALSE(AudioSystem::Of(&world)->HasDevice());
  source->SetClip(&second);
  source->Play();
  Frames(30);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-4f);
  // If playback followed the scaled time, the clip would stand at 0.5 s from here on. Instead 29
  // more frames bring it to 59/60 s.
  world.time().timeScale = 0;  // a paused game: sound goes on
  Frames(29);
  EXPECT_NEAR(source->PlaybackTime(), 59.0f / 60, 1e-4f);
  // The 60th frame reaches the end of the 48000 samples: the source stops by itself and its time
  // goes back to 0 instead of staying at 1 s.
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->PlaybackTime(), 0.0f);
}

// Sound runs only while the app is in the foreground and its window has the focus. The test clears
// the two flags in turn and expects the time to stay at 0.25 s, the 15 frames played before.
TEST_F(AudioSourceTest, OutOfFocusTheSoundStandsStillAndGoesOnWhereItStopped) {
  source->SetClip(&second);
  source->Play();
  Frames(15);
  engine::AppFocus::SetInForeground(false);  // a hidden tab, a locked phone
  EXPECT_TRUE(AudioSystem::Of(&world)->Paused());
  Frames(30);
  EXPECT_NEAR(source->PlaybackTime(), 0.25f, 1e-4f);
  // The focus is taken away before the foreground comes back, so there is no moment with both set
  // in which the sound could go on.
  engine::AppFocus::SetWindowFocused(false);
  engine::AppFocus::SetInForeground(true);  // shown, but another window has the focus
  Frames(30);
  EXPECT_NEAR(source->PlaybackTime(), 0.25f, 1e-4f);
  {
    World other;  // audio that starts while the player is away starts paused
    EXPECT_TRUE(AudioSystem::Of(&other)->Paused());
  }
  // This ends the pause and also leaves both static flags set for the tests that follow.
  engine::AppFocus::SetWindowFocused(true);
  EXPECT_FALSE(AudioSystem::Of(&world)->Paused());
  Frames(15);
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-4f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndStopEndsIt) {
  source->SetClip(&second);
  source->loop = true;
  source->Play();
  // 90 frames are 1.5 s, so the one-second clip has wrapped once and stands at 0.5 s.
  Frames(90);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-4f);
  source->loop = false;  // written directly: reaches the voice at the end of the frame
  // Half a second is left, which is 30 frames; the 31st is one to spare.
  Frames(31);
  EXPECT_FALSE(source->IsPlaying());
  source->loop = true;
  source->Play();
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  // Stop shows in IsPlaying at once, but the voice count is read only after a frame has run.
  Frames(1);
  EXPECT_EQ(mixer().ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndResumeGoesOn) {
  source->SetClip(&second);
  source->Play();
  Frames(15);
  // A paused source reports neither playing nor a moving time: 30 frames pass and it stays at 0.25
  // s, then 15 more after Resume bring it to 0.5 s.
  source->Pause();
  EXPECT_TRUE(source->IsPaused());
  EXPECT_FALSE(source->IsPlaying());
  Frames(30);
  EXPECT_NEAR(source->PlaybackTime(), 0.25f, 1e-4f);
  source->Resume();
  EXPECT_TRUE(source->IsPlaying());
  Frames(15);
  EXPECT_NEAR(source->PlaybackTime(), 0.5f, 1e-4f);
  source->Pause();
  source->Play();  // starts over and ends the pause
  EXPECT_FALSE(source->IsPaused());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->PlaybackTime(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndPlayDoesNotCutThem) {
  auto a = Constant(48000, 0.1f), b = Constant(48000, 0.2f);
  source->PlayOneShot(&a);
  source->PlayOneShot(&b, 0.5f);
  // The levels add up: 0.1 from the first shot and 0.2 * 0.5 from the second give 0.2. The
  // source's own clip then adds 0.05.
  EXPECT_NEAR(Level(), 0.2f, 1e-5f);
  source->SetClip(&shortTone);
  source->Play();
  EXPECT_NEAR(Level(), 0.25f, 1e-5f);
  source->Play();  // restarts its own clip only
  // A second voice for the same clip would give 0.3, and cutting the one-shots would leave 0.05.
  // Staying at 0.25 shows that only the own voice was replaced.
  EXPECT_NEAR(Level(), 0.25f, 1e-5f);
  // One Level call has run since the restart, hence 480 + 1 samples.
  EXPECT_NEAR(source->PlaybackTime(), 481.0f / 48000, 1e-5f);
  source->PlayOneShot(nullptr);  // nothing to play is not an error
  source->Stop();
  // The one-shots have used only some 1900 of their 48000 samples by now, so the silence comes
  // from Stop, which ends them too.
  EXPECT_EQ(Level(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeScalesWhatIsAlreadySounding) {
  source->SetClip(&second);
  source->loop = true;
  source->Play();
  source->PlayOneShot(&second);
  // The looping clip and the one-shot of the same clip sound together, 0.1 each. Both follow the
  // volume, so half volume gives 0.1 in all.
  EXPECT_NEAR(Level(), 0.2f, 1e-5f);
  source->SetVolume(0.5f);
  EXPECT_NEAR(Level(), 0.1f, 1e-5f);
  // Music off, then on again: the track kept playing silently.
  source->volume = 0;
  // A volume written straight to the field needs a frame to reach the voices, while SetVolume
  // above was heard without one.
  Frames(1);
  EXPECT_EQ(Level(), 0.0f);
  EXPECT_TRUE(source->IsPlaying());
  float before = source->PlaybackTime();
  Frames(6);
  EXPECT_GT(source->PlaybackTime(), before);
  source->SetVolume(3);  // clamped
  EXPECT_EQ(source->Volume(), 1.0f);
  // Back at 0.2 because the one-shot still sounds too: the frames and Level calls so far have used
  // about 0.16 s of its one second.
  EXPECT_NEAR(Level(), 0.2f, 1e-5f);
  source->SetVolume(-1);
  EXPECT_EQ(source->Volume(), 0.0f);
}

TEST_F(AudioSourceTest, PausedSourceHoldsNewOneShotsUntilResume) {
  source->Pause();
  source->PlayOneShot(&second);
  // The shot is held, not dropped: silent here, and at its full 0.1 after Resume.
  EXPECT_EQ(Level(), 0.0f);
  source->Resume();
  EXPECT_NEAR(Level(), 0.1f, 1e-5f);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsPlayButOneShotsRingOut) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "disable");
    auto* s = world.CreateObject("Other")->AddComponent<AudioSource>();
    s->SetClip(&second);
    s->loop = true;
    s->Play();
    s->PlayOneShot(&shortTone);
    if (destroy) {
      engine::Destroy(&s->object());
      // The frame lets the destruction take effect. From here on `s` may be gone, so the checks
      // after the branch read only the mixer.
      Frames(1);
    } else {
      s->SetEnabled(false);
      EXPECT_FALSE(s->IsPlaying());
    }
    EXPECT_NEAR(Level(), 0.05f, 1e-5f);  // the one-shot alone
    // The short tone is 4800 samples, or 6 frames, so 10 frames are past its end. A count of 0
    // also lets the second round start with an empty mixer.
    Frames(10);                          // it ends
    EXPECT_EQ(mixer().ActiveVoices(), 0);
  }
}

TEST_F(AudioSourceTest, CopiesGetTheirOwnVoices) {
  source->SetClip(&second);
  source->volume = 0.5f;
  // Copied directly instead of added to an object; the settings come along and the copy starts out
  // not playing.
  AudioSource copy(*source);
  EXPECT_EQ(copy.Clip(), &second);
  EXPECT_EQ(copy.Volume(), 0.5f);
  EXPECT_FALSE(copy.IsPlaying());
}

// Clears the clip store before and after each test, so that a clip made by one test is not found
// already made by the next. The Rendered checks depend on that.
class AudioDataTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::AddRoot(kFixtures);
    engine::AudioClips::Clear();
  }
  void TearDown() override {
    engine::AudioClips::Clear();
    engine::Assets::ResetRoots();
  }
};

TEST_F(AudioDataTest, SceneDataSetsTheFieldsAndPlaysOnWake) {
  World world;
  engine::InstallSceneLoading(world);
  ASSERT_TRUE(world.LoadSceneNow("AudioHeadless"));
  auto* s = world.FindByPath("Speaker")->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->Clip(), nullptr);
  EXPECT_EQ(s->Volume(), 0.5f);
  // Without a device nothing is made that cannot be heard: the clip waits unmade and the
  // play on wake plays nothing.
  EXPECT_FALSE(s->Clip()->Rendered());
  EXPECT_FALSE(s->IsPlaying());
  // Once made (here by asking for it), it plays silently on the frame time.
  EXPECT_EQ(s->Clip(), engine::AudioClips::Find("fx_beep"));
  EXPECT_TRUE(s->Clip()->Rendered());
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  world.RunFrame(kFrame);
  EXPECT_GT(s->PlaybackTime(), 0.0f);
  // Calls from data play one-shots by name.
  engine::Value arg = std::string("fx_beep");
  EXPECT_EQ(engine::CallOperation(s->object(), "PlayOneShot", {&arg, 1}), 1);
  // One voice is the source's own clip started by Play, the other the one-shot called by name.
  EXPECT_EQ(AudioSystem::Of(&world)->mixer().ActiveVoices(), 2);
}

TEST_F(AudioDataTest, AnUnknownClipInASceneNamesTheFileAndField) {
  engine::ObjectTree tree;
  std::string error;
  // The build has to fail and its message has to lead to the mistake: the file, the field and the
  // unknown name are each looked for.
  EXPECT_FALSE(engine::BuildSceneByName("AudioBadClip", &tree, &error));
  EXPECT_NE(error.find("AudioBadClip.scene.json"), std::string::npos) << error;
  EXPECT_NE(error.find("'clip'"), std::string::npos) << error;
  EXPECT_NE(error.find("no_such_clip"), std::string::npos) << error;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // `had_` tells a variable that was unset from one set to an empty value, so the destructor
    // restores the right one of the two.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Allows devices for one scope. It is declared before the World, so the world finds the permission
// when its audio starts and is destroyed before the permission is withdrawn.
struct DeviceAllowed {
  DeviceAllowed() { AudioSystem::SetDeviceAllowed(true); }
  ~DeviceAllowed() { AudioSystem::SetDeviceAllowed(false); }
};

// SDL takes its driver name from this variable, so an unknown name makes the opening fail. Two
// plays and 30 frames must still give a single warning, and the clip runs on frame time as it does
// without a device.
TEST(AudioDevice, ADeviceThatWillNotOpenGivesOneWarningAndSilence) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  DeviceAllowed allowed;
  int warnings = 0;
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view) {
    if (level == engine::LogLevel::Warning) ++warnings;
  });
  {
    World world;
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    auto clip = Constant(48000, 0.1f);
    s->SetClip(&clip);
    s->Play();
    s->PlayOneShot(&clip);
    for (int i = 0; i < 30; ++i) world.RunFrame(kFrame);
    EXPECT_FALSE(AudioSystem::Of(&world)->HasDevice());
    EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-4f);
  }
  // Put back only after the world is gone, so warnings from its shutdown are counted as well. The
  // sink refers to the local counter and must not outlive it.
  engine::Log::SetSink(previous);
  EXPECT_EQ(warnings, 1);
}

TEST(AudioDevice, AnOpenDeviceDrivesTheVoices) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DeviceAllowed allowed;
  World world;
  if (!AudioSystem::Of(&world)->HasDevice()) GTEST_SKIP() << "no dummy audio driver here";
  auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  // Ten seconds of clip against a wait of at most about 3 s (300 * 10 ms), so the voice cannot
  // reach its end while the test is polling.
  auto clip = Constant(48000 * 10, 0.1f);
  s->SetClip(&clip);
  s->Play();
  // No frames run: only the device's callback can move the voice on.
  for (int i = 0; i < 300 && s->PlaybackTime() == 0.0f; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(s->PlaybackTime(), 0.0f);
  EXPECT_TRUE(s->IsPlaying());
}

TEST(AudioDevice, ADeviceOpenedAfterTheFirstFrameOpensBesideTheFramesAndThenPlays) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DeviceAllowed allowed;
  AudioSystem::SetOpenAfterFirstFrame(true);
  {
    World world;
    AudioSystem* audio = AudioSystem::Of(&world);
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    auto clip = Constant(48000 * 10, 0.1f);
    s->SetClip(&clip);
    s->Play();
    world.RunFrame(kFrame);
    EXPECT_FALSE(audio->HasDevice()) << "nothing opens before the first picture";
    // Audible is already true while the device is still to come, unlike HasDevice.
    EXPECT_TRUE(audio->Audible());
    for (int i = 0; i < 300 && !audio->HasDevice(); ++i) {
      world.RunFrame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!audio->HasDevice()) GTEST_SKIP() << "no dummy audio driver here";
    for (int i = 0; i < 300 && s->PlaybackTime() == 0.0f; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(s->PlaybackTime(), 0.0f);
  }
  {
    // A world gone while its device is still being opened closes it cleanly.
    World world;
    // The first frame has to pass before anything opens; the second gives the opening a chance to
    // begin before the world goes out of scope.
    world.RunFrame(kFrame);
    world.RunFrame(kFrame);
  }
  AudioSystem::SetOpenAfterFirstFrame(false);
}

TEST(AudioDevice, ClipsFromFilesAreMadeOnceAheadOfOrAtTheirFirstPlay) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DeviceAllowed allowed;
  engine::Assets::AddRoot(kFixtures);
  engine::AudioClips::Clear();
  {
    World world;
    if (!AudioSystem::Of(&world)->HasDevice()) GTEST_SKIP() << "no dummy audio driver here";
    // Declare hands out the clip before its samples exist, so it is not rendered and its length is
    // 0. The pointer stays the same once the clip is made, as the last check in this block shows.
    const engine::AudioClip* tune = engine::AudioClips::Declare("tune_short");
    const engine::AudioClip* beep = engine::AudioClips::Declare("fx_beep");
    ASSERT_TRUE(tune && beep);
    EXPECT_FALSE(tune->Rendered());
    EXPECT_EQ(tune->LengthSeconds(), 0.0f);
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(tune);
    s->loop = true;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());  // starts once made; the frame does not wait for it
    s->PlayOneShot(beep);
    EXPECT_TRUE(beep->Rendered());  // a one-shot makes its clip at once
    for (int i = 0; i < 500 && !tune->Rendered(); ++i) {
      world.RunFrame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(tune->Rendered());
    EXPECT_GT(tune->LengthSeconds(), 0.0f);
    world.RunFrame(kFrame);
    EXPECT_TRUE(s->IsPlaying());
    // At least one, not exactly: the beep may or may not have ended by now, depending on how long
    // the tune took.
    EXPECT_GE(AudioSystem::Of(&world)->mixer().ActiveVoices(), 1);
    EXPECT_EQ(engine::AudioClips::Declare("tune_short"), tune);  // made once, kept
  }
  // Done after the world's block, so no source is left that points to a clip being cleared.
  engine::AudioClips::Clear();
  engine::Assets::ResetRoots();
}

// A browser has no threads: clips are made a few milliseconds of each frame. The frames go
// on while the music is made, which then plays from its start; a one-shot, or a clip needed
// before its slices are done, is made at once.
TEST(AudioDevice, WithoutThreadsClipsAreMadeInSlicesOfTheFrames) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DeviceAllowed allowed;
  engine::Assets::AddRoot(kFixtures);
  engine::AudioClips::SetMainThreadOnly(true);
  {
    World world;
    if (!AudioSystem::Of(&world)->HasDevice()) GTEST_SKIP() << "no dummy audio driver here";
    const engine::AudioClip* music = engine::AudioClips::Declare("music_gameplay_1");
    const engine::AudioClip* other = engine::AudioClips::Declare("music_menu_1");
    const engine::AudioClip* beep = engine::AudioClips::Declare("fx_beep");
    ASSERT_TRUE(music && other && beep);
    // Looks for the clip among the mixer's active voices. IsPlaying cannot tell this, since it is
    // also true while the source waits for its clip.
    const auto sounds = [&](const engine::AudioClip* c) {
      const auto clips = AudioSystem::Of(&world)->mixer().ActiveClips();
      return std::find(clips.begin(), clips.end(), c) != clips.end();
    };
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(music);
    s->loop = true;
    s->Play();
    // Asked for after the music, so it has to wait its turn; the checks at the end rely on it
    // being unfinished two frames after the music is done.
    engine::AudioClips::Prepare(*other);
    int frames = 0;
    // No sleep is needed here, because the work is done inside the frames themselves. The limit of
    // 2000 only keeps a clip that never finishes from hanging the test.
    for (; frames < 2000 && !music->Rendered(); ++frames) {
      world.RunFrame(kFrame);
      EXPECT_TRUE(s->IsPlaying());                  // waiting for its clip,
      EXPECT_EQ(sounds(music), music->Rendered());  // which starts the frame it is made
      if (frames == 0) {
        s->PlayOneShot(beep);
        EXPECT_TRUE(beep->Rendered());
      }
    }
    ASSERT_TRUE(music->Rendered());
    // 70 ms in slices of 5 ms would be about 14 frames, so the bound of 2 leaves room for a much
    // faster machine.
    EXPECT_GT(frames, 2);  // some 70 ms of work on a desktop, 5 ms a frame
    EXPECT_EQ(music->samples.size(), engine::AudioClips::Get("music_gameplay_1").samples.size());
    world.RunFrame(kFrame);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(sounds(music));
    // 0.05 s is three frames. If the frames spent waiting had counted as playback, the time would
    // normally be well beyond that.
    EXPECT_LT(s->PlaybackTime(), 0.05f);  // from its start
    // The menu music was begun in the frames after; asked for now, it is finished at once.
    world.RunFrame(kFrame);
    EXPECT_FALSE(other->Rendered());
    engine::AudioClips::Render(*other);
    EXPECT_TRUE(other->Rendered());
    EXPECT_GT(other->LengthSeconds(), 1.0f);
  }
  engine::AudioClips::SetMainThreadOnly(false);
  engine::Assets::ResetRoots();
}

TEST(AudioDevice, HeadlessRunOpensNoDeviceAndWarnsOnce) {
  // Runs the real program as a child process. Its error output is merged into the pipe so that
  // warnings are caught whichever stream they go to.
  std::string command = std::string(WB_BINARY_PATH) + " --headless --assets '" + kFixtures +
                        "' --scene AudioHeadless --frames 30 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  std::size_t first = output.find("[warning] Audio");
  // Has to stop the test on failure: npos + 1 wraps to 0, and the search for a second warning
  // would start from the beginning and mean nothing.
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find("[warning] Audio", first + 1), std::string::npos) << output;
  EXPECT_EQ(output.find("[error]"), std::string::npos) << output;
}

}  // namespace
