#include "run/gif_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/services/services_test_support.h"
#include "platform/services/clip_player.h"
#include "platform/services/file_hand_over.h"
#include "platform/services/screen_recorder.h"
#include "platform/services/services_runtime.h"
#include "platform/ui/ui.h"
#include "run_fixture.h"

namespace {

using engine::servicestest::ColorIndexOf;
using engine::servicestest::kFrameColorCount;
using testing_support::LogCapture;

constexpr combat_test::BeingStats kHero{2, 2, 2, 0, false};

// A run drawn on a hidden picture whose colour tells the frame, recorded by a GifRecorder
// whose clip player sits on the game-over screen.
class ReplayTest : public engine::servicestest::HiddenPictureTest {
 protected:
  void SetUp() override {
    HiddenPictureTest::SetUp();
    if (IsSkipped()) return;
    engine::Settings::SetFolder("");
    engine::Settings::DeleteAll();
    engine::AppFocus::Set(true);
    run = std::make_unique<run_test::RunWorld>(*world_, kHero);
    engine::Object* replay = world_->CreateObject("Replay");
    replay->SetActive(false);
    recorder = replay->AddComponent<engine::ScreenRecorder>();
    recorder->width = 90;
    recorder->height = 160;
    gif = replay->AddComponent<GifRecorder>();
    gif->recorder = engine::Ref<engine::ScreenRecorder>(recorder);
    gif->levelController = engine::Ref<Whirlboom::LevelController>(run->level);
    player =
        world_->CreateObject("Clip", &run->gameOver->transform)->AddComponent<engine::ClipPlayer>();
    gif->clipPlayer = engine::Ref<engine::ClipPlayer>(player);
    replay->SetActive(true);
    run->Begin();  // recording from the run's first frame
  }
  void TearDown() override {
    run.reset();
    engine::Settings::DeleteAll();
    HiddenPictureTest::TearDown();
  }
  long long Frame() const { return world_->time().frameCount; }
  // The rendered frame (modulo the colours) that clip frame i shows.
  static bool ComesFrom(const engine::AnimatedClip& clip, int i, long long first, long long last) {
    const int seen = ColorIndexOf(clip, i);
    for (long long f = first; f <= last; ++f)
      if (seen == f % kFrameColorCount) return true;
    return false;
  }

  testing_support::FixtureAssets assets;
  std::unique_ptr<run_test::RunWorld> run;
  engine::ScreenRecorder* recorder = nullptr;
  GifRecorder* gif = nullptr;
  engine::ClipPlayer* player = nullptr;
};

TEST_F(ReplayTest, ADeathWithoutAnExtraLifeLoopsTheClipThatEndsAtIt) {
  Frames(120);
  run->HeroDies();  // no kills: straight to the game over
  const long long death = Frame();
  ASSERT_TRUE(run->Shown(run->gameOver));
  EXPECT_FALSE(recorder->IsRecording());
  const engine::ClipRef& clip = gif->clip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->FrameCount(), 31);  // 2 s at 15 a second, from the first frame
  EXPECT_TRUE(ComesFrom(*clip, clip->FrameCount() - 1, death - 4, death - 1))
      << "the last frame is the last picture before the death";
  EXPECT_EQ(GifRecorder::LatestClip(), clip);
  EXPECT_EQ(player->Clip(), clip);
  EXPECT_TRUE(player->IsPlaying());
  Frames(140);  // past the clip's end: it starts over
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_LT(player->ShownFrame(), 10);
}

TEST_F(ReplayTest, AnExtraLifeStartsANewClipThatReplacesTheFirst) {
  run->Kills(5);
  Frames(60);
  run->HeroDies();
  ASSERT_TRUE(run->Shown(run->extraLifeScreen));
  const engine::ClipRef first = gif->clip();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(player->IsPlaying()) << "no game over yet";
  Frames(30);  // the extra-life screen is not recorded
  run->extraLife->OnGetExtraLifePressed();
  const long long revived = Frame();
  EXPECT_TRUE(recorder->IsRecording());
  Frames(40);
  run->HeroDies();
  ASSERT_TRUE(run->Shown(run->gameOver));
  const engine::ClipRef& second = gif->clip();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  ASSERT_GE(second->FrameCount(), 10);
  EXPECT_LE(second->FrameCount(), 12);
  EXPECT_TRUE(ComesFrom(*second, 0, revived + 1, revived + 4)) << "it starts after the revival";
  EXPECT_EQ(player->Clip(), second);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(ReplayTest, AVictoryPlaysNoClipAndTheRecordingGoesOn) {
  Whirlboom::LivingBeing* boss = combat_test::MakeBeing(*world_, "Boss", {1, 1, 1}, "EnemyBody");
  Frames(1);
  run->spawner->BossKilled(boss);
  Frames(100);
  ASSERT_TRUE(run->Shown(run->victory));
  EXPECT_TRUE(recorder->IsRecording());
  EXPECT_EQ(gif->clip(), nullptr);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(ReplayTest, SavingWritesTheClipAsAGifOrSaysWhyNot) {
  const std::string dir = testing_support::MakeTempDir();
  engine::ServicesRuntime::SetDataDir(dir);
  int saved = 0, notSaved = 0;
  gif->onClipSaved.Add([&] { ++saved; });
  gif->onClipNotSaved.Add([&] { ++notSaved; });
  {
    LogCapture log;
    gif->SaveRecordedClip();  // still recording: nothing to save yet
    EXPECT_EQ(notSaved, 1);
    EXPECT_TRUE(log.Has("[error] The replay was not saved: there is no recorded replay"));
  }
  Frames(30);
  run->HeroDies();
  LogCapture log;
  gif->SaveRecordedClip();
  EXPECT_EQ(saved, 1);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".gif");
  EXPECT_TRUE(log.Has("[info] Saved the replay as " + files[0].string())) << log.Joined();
  std::ifstream in(files[0], std::ios::binary);
  char magic[6] = {};
  in.read(magic, 6);
  EXPECT_EQ(std::string(magic, 6), "GIF89a");

  // A folder that cannot be made (a file stands in its way): the player is told.
  std::ofstream(dir + "/blocked") << "x";
  engine::ServicesRuntime::SetDataDir(dir + "/blocked/deeper");
  gif->SaveRecordedClip();
  EXPECT_EQ(notSaved, 2);
  EXPECT_EQ(log.Errors(), 1) << log.Joined();
  engine::ServicesRuntime::SetDataDir("");
  std::filesystem::remove_all(dir);
}

// In a browser the page hands the written file over and answers later: only an answer that the
// file reached the player counts as saved, and the screen says which way it went.
TEST_F(ReplayTest, AHandedOverClipIsSavedOnlyWhenThePageSaysItReachedThePlayer) {
  const std::string dir = testing_support::MakeTempDir();
  engine::ServicesRuntime::SetDataDir(dir);
  std::vector<engine::HandOverDone> asked;
  std::vector<std::string> names;
  engine::FileHandOver::SetHandler(
      [&](const std::string&, const std::string& name, const std::string& type, auto done) {
        EXPECT_EQ(type, "image/gif");
        names.push_back(name);
        asked.push_back(std::move(done));
      });
  auto* savedText = world_->CreateObject("Saved")->AddComponent<engine::Text>();
  auto* notSavedText = world_->CreateObject("NotSaved")->AddComponent<engine::Text>();
  gif->savedText = engine::Ref<engine::Text>(savedText);
  gif->notSavedText = engine::Ref<engine::Text>(notSavedText);
  int saved = 0, notSaved = 0;
  gif->onClipSaved.Add([&] { ++saved; });
  gif->onClipNotSaved.Add([&] { ++notSaved; });
  Frames(30);
  run->HeroDies();

  // Each tap, then the page's answer: what it adds to the two counts and what the screen says.
  struct Case {
    engine::HandOverOutcome outcome;
    int saved, notSaved;
    const char* shown;
    const char* logged;
  } cases[] = {
      {{engine::HandOverResult::kCancelled, {}},
       0,
       0,
       "",
       "[info] Sharing the replay was cancelled"},
      {{engine::HandOverResult::kShared, {}},
       1,
       0,
       "Shared",
       "[info] Shared the replay as whirlboom-"},
      {{engine::HandOverResult::kDownloaded, {}},
       1,
       0,
       "Downloaded",
       "[info] Downloaded the replay as whirlboom-"},
      {{engine::HandOverResult::kFailed, "the browser refused the download"},
       0,
       1,
       "Not saved: the browser refused the download",
       "[error] The replay was not saved: the browser refused the download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    LogCapture log;
    savedText->text = notSavedText->text = "";
    const int savedBefore = saved, notSavedBefore = notSaved;
    gif->SaveRecordedClip();
    gif->SaveRecordedClip();  // a second tap while the first is being handed over
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(saved + notSaved, savedBefore + notSavedBefore)
        << "nothing is claimed before the answer";
    asked[0](c.outcome);
    asked.clear();
    EXPECT_EQ(saved - savedBefore, c.saved);
    EXPECT_EQ(notSaved - notSavedBefore, c.notSaved);
    EXPECT_EQ(c.notSaved ? notSavedText->text : savedText->text, c.shown);
    EXPECT_TRUE(log.Has(c.logged)) << log.Joined();
  }
  EXPECT_EQ(names[0].rfind("whirlboom-", 0), 0u) << names[0];
  EXPECT_EQ(std::filesystem::path(names[0]).extension(), ".gif");

  // An answer that comes after the arena is gone finds nobody to tell.
  gif->SaveRecordedClip();
  ASSERT_EQ(asked.size(), 1u);
  world_->Destroy(&gif->object());
  Frames(1);
  asked[0]({engine::HandOverResult::kShared, {}});
  EXPECT_EQ(saved, 2);

  engine::FileHandOver::SetHandler(nullptr);
  engine::ServicesRuntime::SetDataDir("");
  std::filesystem::remove_all(dir);
}

}  // namespace
