/*
 * Plays the intro story in the real arena scene and checks, step by step, what it does to the
 * hero, the goblin, the camera, the rewards, the music and the time scale. IntroArena stores the
 * story progress, loads the scene and looks up the objects; a test then runs frames, taps through
 * the dialogues and reads the state after each step. Steps follow on from events such as the last
 * tap, a hurt, a kill or a pickup, so the order of actions in a test is the order of the story.
 * The last fixture leaves the scene out and tries the director's walk and camera spin in a small
 * world.
 */
#include "story/cut_scene_director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/music_manager.h"
#include "camera/auto_zoom_camera_orthographic.h"
#include "combat/corpse_cleanup.h"
#include "combat/enemy_ai.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"
#include "story/cut_scene_dialogue.h"
#include "test_support.h"

namespace {

using engine::Object;
using engine::Time;
using engine::Vec3;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::Audio::MusicManager;
using Whirlboom::Audio::MusicType;
using Whirlboom::CutScenes::CutSceneDirector;
using Whirlboom::Storage::PlayerPreferences;
using Lines = std::vector<std::string>;

// Object names from the scene joined by slashes. A rename in the scene has to be followed here and
// in the other paths of these tests.
constexpr const char* kPrompt = "DialogueBox/Box/Continue";
constexpr const char* kTip = "DialogueBox/TipScreen";

// The arena as shipped, with the stored story progress given, before its first frame.
struct IntroArena {
  // Owns the objects the pointers below refer to, so they are good only as long as this arena
  // lives.
  engine::World world;
  CutSceneDirector* director = nullptr;
  Whirlboom::CutScenes::CutSceneDialogue* dialog = nullptr;
  Object* hero = nullptr;
  PlayerController* controls = nullptr;
  Whirlboom::LivingBeing* heroHealth = nullptr;
  Object* goblin = nullptr;
  _local::Scripts::EnemyAI* goblinAI = nullptr;
  Whirlboom::EnemySpawner* spawner = nullptr;
  Whirlboom::RewardController* rewards = nullptr;
  engine::Camera* camera = nullptr;
  lumenkit::camera::AutoZoomCameraOrthographic* zoom = nullptr;
  Object* pause = nullptr;
  Object* tip = nullptr;

  // The order matters: old settings are wiped, then the progress is stored, and only then is the
  // scene loaded, so the director finds the wanted progress when it starts. No frame is run here,
  // which lets a test change the arena or note its original values first.
  IntroArena(bool introFinished, bool introPart1Played) {
    engine::Screen::SetSize(540, 960);
    engine::Settings::DeleteAll();
    PlayerPreferences::SetIntroFinished(introFinished);
    PlayerPreferences::SetIntroPart1Played(introPart1Played);
    // The active power-ups are kept outside any one world, so those left by an earlier arena are
    // dropped before this one is loaded.
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
    engine::InstallSceneLoading(world);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(world.LoadSceneNow("Game"));
    director = world.FindByPath("CutScene")->GetComponent<CutSceneDirector>();
    dialog =
        world.FindByPath("DialogueBox")->GetComponent<Whirlboom::CutScenes::CutSceneDialogue>();
    hero = world.FindWithTag("Player");
    controls = hero->GetComponent<PlayerController>();
    heroHealth = hero->GetComponent<Whirlboom::LivingBeing>();
    goblin = world.FindByPath("FirstGoblin");
    goblinAI = goblin->GetComponent<_local::Scripts::EnemyAI>();
    spawner = world.FindByPath("EnemySpawner")->GetComponent<Whirlboom::EnemySpawner>();
    rewards = world.FindByPath("RewardController")->GetComponent<Whirlboom::RewardController>();
    camera = engine::Camera::Main();
    zoom = camera->GetComponent<lumenkit::camera::AutoZoomCameraOrthographic>();
    pause = world.FindByPath("HUD/Safe/Pause");
    tip = world.FindByPath(kTip);
  }
  // The body runs before the members are destroyed, so the power-ups are dropped while their world
  // still exists.
  ~IntroArena() { Whirlboom::BasePowerUp::PurgeActivePowerUps(); }

  engine::Animator* GoblinAnimator() const { return goblin->GetComponent<engine::Animator>(); }
  std::string HeroState() const {
    return hero->GetComponent<engine::Animator>()->CurrentStateName();
  }
  // Meant for a running dialogue: at() throws if the index is past the last line.
  std::string Shown() const { return dialog->lines().at(dialog->currentLineIndex()); }

  // What a reading player does: waits for the continue arrow, then taps it, line by line
  // until this dialogue is over (the next step may start another at once).
  void ReadToTheEnd() {
    // A failed ASSERT leaves only this helper. The calling test goes on and reports its own checks
    // too.
    ASSERT_TRUE(dialog->isPlaying());
    // The number of taps is fixed before the first one, because the last tap may start the next
    // dialogue at once and lines() would then be the new ones. Three lines with the second one
    // showing give two taps.
    for (std::size_t left = dialog->lines().size() - dialog->currentLineIndex(); left > 0; --left) {
      int frames = 0;
      // Waits for the arrow before every tap, so each line is fully revealed first. The limit
      // turns a stalled line into a failure that names it.
      for (; !world.FindByPath(kPrompt)->ActiveInHierarchy() && frames < 1200; ++frames)
        RunFrames(world, 1);
      ASSERT_LT(frames, 1200) << "the arrow never came for: " << Shown();
      ASSERT_TRUE(engine::ClickAtPath(world, kPrompt));
    }
  }
};

// The ways a run can start, by the stored story progress.
struct EntryCase {
  const char* name;
  bool finished;
  bool part1;
};

class IntroEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(IntroEntry, StoredProgressDecidesWhereTheIntroStarts) {
  const EntryCase& c = GetParam();
  // A finished intro outweighs the other flag: with both set, plays is false and so resumes is
  // false too. Only part 1 played without the finish resumes.
  const bool plays = !c.finished;
  const bool resumes = plays && c.part1;
  LogCapture log;
  IntroArena a(c.finished, c.part1);
  // Noted before the first frame, so that a skipped intro can be shown not to have moved him.
  const Vec3 heroAtLoad = a.hero->transform.Position();
  RunFrames(a.world, 2);
  EXPECT_EQ(log.Count("[info] Player already finished intro. Skipping."), c.finished ? 1 : 0);
  EXPECT_EQ(log.Count("[info] Restarting intro from step 7"), resumes ? 1 : 0);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
  EXPECT_EQ(a.director->CutScenePlaying(), plays);
  // A skipped intro leaves the run as the scene set it up; a playing one takes it over.
  EXPECT_EQ(a.controls->Enabled(), !plays);
  EXPECT_EQ(a.spawner->Enabled(), !plays);
  EXPECT_EQ(a.pause->ActiveSelf(), !plays);  // hidden only while the story plays
  EXPECT_EQ(MusicManager::instance()->CurrentlyPlayingMusicType(),
            plays ? MusicType::Tutorial : MusicType::Gameplay);
  if (!plays) {
    EXPECT_TRUE(a.goblinAI->Enabled());
    EXPECT_EQ(a.hero->transform.Position().x, heroAtLoad.x);
    EXPECT_EQ(a.hero->transform.Position().y, heroAtLoad.y);
  } else if (!resumes) {
    // The opening walk, the goblin parked out of sight.
    EXPECT_TRUE(a.director->movingPlayer());
    EXPECT_EQ(a.HeroState(), "walk_noweapon");
    EXPECT_FALSE(a.goblinAI->Enabled());
    EXPECT_EQ(a.goblin->transform.Position(), Vec3(-30, -30, 0));
  }
  // Another start changes nothing: a skipped intro says so again, a playing one goes on.
  a.director->PlayIntroCutScene();
  RunFrames(a.world, 1);
  // The log keeps counting from the start of the test. A finished intro therefore goes from 1 to
  // 2, while a resumed one stays at 1, which shows that the second call did not restart it.
  EXPECT_EQ(log.Count("[info] Player already finished intro. Skipping."), c.finished ? 2 : 0);
  EXPECT_EQ(log.Count("[info] Restarting intro from step 7"), resumes ? 1 : 0);
  EXPECT_EQ(log.Count("[warning] The intro is already playing"), plays ? 1 : 0) << log.Joined();
  // Three frames are too few for any line: a first run is still on its opening walk and a resumed
  // one waits a second for the hit.
  EXPECT_EQ(log.Count("Dialogue:"), 0);
}

INSTANTIATE_TEST_SUITE_P(Director, IntroEntry,
                         ::testing::Values(EntryCase{"Finished", true, false},
                                           EntryCase{"FinishedAfterTheFight", true, true},
                                           EntryCase{"FirstRun", false, false},
                                           EntryCase{"LeftDuringTheFight", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntroResume, PutsTheHeroAndTheGoblinBackAndTheHitComesAfterASecond) {
  LogCapture log;
  IntroArena a(false, true);
  RunFrames(a.world, 1);
  EXPECT_EQ(log.Count("[info] Restarting intro from step 7"), 1) << log.Joined();
  // The marks a resumed story starts from. They are written out here, so moving them in the game
  // means changing them here as well.
  EXPECT_NEAR(a.hero->transform.Position().x, 2.203859f, 1e-3f);
  EXPECT_NEAR(a.hero->transform.Position().y, 6.140496f, 1e-3f);
  EXPECT_NEAR(a.goblin->transform.Position().x, -0.8354206f, 1e-3f);
  EXPECT_NEAR(a.goblin->transform.Position().y, 5.099048f, 1e-3f);
  EXPECT_NEAR(a.goblin->transform.Rotation(), 29.169f, 1e-3f);
  EXPECT_FALSE(a.goblinAI->Enabled());
  EXPECT_EQ(a.GoblinAnimator()->CurrentStateName(), "Walk");
  // About 153.3, the full speed of 230 slowed by 1.5. The same slower spin is expected in steps 3
  // and 8 of the whole story.
  EXPECT_NEAR(a.hero->GetComponent<engine::Rigidbody2D>()->AngularVelocity(), 230 / 1.5f, 1e-2f);
  // With the first frame this makes 59, just short of a second at 60 frames a second, so the hero
  // is still unhurt. The two frames further down bring it to 61, just past it.
  RunFrames(a.world, 58);
  EXPECT_EQ(a.heroHealth->health, 3);
  EXPECT_FALSE(a.dialog->isPlaying());
  RunFrames(a.world, 2);
  EXPECT_EQ(a.heroHealth->health, 2);
  EXPECT_FALSE(a.GoblinAnimator()->Enabled());
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_EQ(a.Shown(), "Okay, since I cannot stop from spinning...");
  // The opening line must not appear in the log, since a resumed story leaves out the steps before
  // the hit.
  EXPECT_EQ(log.Count("Whoa, that was a long night."), 0);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// The whole story, told as a player goes through it: every step's lines in order, and what
// each step does to the arena.
TEST(IntroScript, TellsTheWholeStoryAndGivesTheArenaBack) {
  LogCapture log;
  IntroArena a(false, false);
  // The goblin's body stays, so that the end's restored speed can be read on it.
  a.world.Destroy(a.goblin->GetComponent<Whirlboom::CorpseCleanup>());
  int ended = 0;
  a.director->OnIntroEnded.Add([&] { ++ended; });
  // The first goblin's own tuning, which the story scales.
  auto* melee =
      a.world.FindByPath("FirstGoblin/Melee")->GetComponent<_local::Scripts::MeleeAttack>();
  // Read before the first frame, while the story has not touched them. The later checks are
  // factors of these two values, so retuning the goblin does not break them.
  const float goblinSpeed = a.goblinAI->speed;
  const float knockBack = melee->knockBackForce;
  RunFrames(a.world, 1);
  // Taken before the camera spins, as the value step 3 has to bring back.
  const Vec3 cameraAngles = a.camera->transform().LocalEulerAngles();
  auto* heroBody = a.hero->GetComponent<engine::Rigidbody2D>();

  // 1: the walk ends near its end marker; he stands without his weapon.
  for (int i = 0; i < 1200 && a.director->movingPlayer(); ++i) RunFrames(a.world, 1);
  // Also catches a walk that never ended, since the loop above gives up after 1200 frames.
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_EQ(a.HeroState(), "stand_noweapon");
  EXPECT_FALSE(a.director->rotatingCamera());
  a.ReadToTheEnd();

  // 2: the world spins while its lines show.
  EXPECT_TRUE(a.director->rotatingCamera());
  // 60 frames are one second, in which the camera turns by about 50 degrees. The tolerance of 1
  // leaves room for one frame more or less, which is 50 / 60 or about 0.83 degrees.
  RunFrames(a.world, 60);
  EXPECT_NEAR(a.camera->transform().LocalEulerAngles().z - cameraAngles.z, 50, 1.0f);
  a.ReadToTheEnd();

  // 3: it snaps back; it is the hero who spins.
  EXPECT_FALSE(a.director->rotatingCamera());
  // Compared exactly: the old angles are put back as they were, not reached by turning.
  EXPECT_EQ(a.camera->transform().LocalEulerAngles(), cameraAngles);
  EXPECT_EQ(a.HeroState(), "spin_noweapon");
  EXPECT_NEAR(heroBody->AngularVelocity(), 230 / 1.5f, 1e-2f);
  a.ReadToTheEnd();

  // 4: the goblin shows up, frozen; the view zooms back out and stays so.
  const Vec3 marker = a.world.FindByPath("CutScene/FirstGoblinPosition")->transform.Position();
  EXPECT_NEAR(Vec3::Distance(a.goblin->transform.Position(), marker), 0, 0.05f);
  EXPECT_FALSE(a.goblinAI->Enabled());
  EXPECT_FALSE(a.GoblinAnimator()->Enabled());
  EXPECT_FALSE(a.zoom->idleZoomEnabled);
  // Looks at the target and not at the present zoom, so it does not matter how far the view has
  // got.
  EXPECT_FLOAT_EQ(a.zoom->targetZoomLevel(), a.zoom->defaultZoomLevel());
  a.ReadToTheEnd();

  // 5: it comes for him, faster, with a softer shove; any hurt moves the story on.
  EXPECT_TRUE(a.goblinAI->Enabled());
  EXPECT_FLOAT_EQ(a.goblinAI->speed, goblinSpeed * 1.5f);
  EXPECT_FLOAT_EQ(melee->knockBackForce, knockBack / 1.9f);
  EXPECT_FALSE(a.dialog->isPlaying());
  // Hurts him directly instead of waiting for the goblin to arrive. The next dialogue must be
  // playing right after the call, without a frame in between.
  a.heroHealth->TakeDamage(1);

  // 6: the goblin stops.
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_FALSE(a.goblinAI->Enabled());
  EXPECT_EQ(a.goblin->GetComponent<engine::Rigidbody2D>()->Velocity(), engine::Vec2(0, 0));
  // Still unset while the lines of step 6 show, and set once they are read. Leaving the game
  // before that point starts the story from the beginning again.
  EXPECT_FALSE(PlayerPreferences::IntroPart1Played());
  a.ReadToTheEnd();

  // 7: from here a left intro resumes; the weapon comes out.
  EXPECT_TRUE(PlayerPreferences::IntroPart1Played());
  EXPECT_EQ(a.HeroState(), "Player_Idle");
  a.ReadToTheEnd();

  // 8: the tip over a frozen game; a slower, softer hero and goblin; no drops from this kill.
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_TRUE(a.tip->ActiveInHierarchy());
  EXPECT_FALSE(a.controls->Enabled());
  EXPECT_FLOAT_EQ(a.controls->angularSpeed, 230 / 1.5f);
  EXPECT_FLOAT_EQ(a.controls->recoilForce, 30);
  // Three quarters of the goblin's original speed, not of the raised speed from step 5.
  EXPECT_FLOAT_EQ(a.goblinAI->speed, goblinSpeed * 0.75f);
  EXPECT_TRUE(a.goblinAI->Enabled());
  // Both chances have to be 0, or the reward system could add a drop of its own next to the
  // story's medkit.
  EXPECT_EQ(a.rewards->powerUpKillDropChance, 0);
  EXPECT_EQ(a.rewards->killStreakDropChanceModifier, 0);
  // 49 frames are about 0.817 s, just past the wait. The time scale is 0 meanwhile, so the tip has
  // to count unscaled time.
  RunFrames(a.world, 49);  // the tip takes taps after 0.8 s
  ASSERT_TRUE(engine::ClickAtPath(a.world, kTip));
  EXPECT_FALSE(a.tip->ActiveInHierarchy());
  EXPECT_TRUE(a.controls->Enabled());
  EXPECT_EQ(Time::TimeScale(), 1);

  // 9: the kill; the medkit one unit from him towards the goblin, lying there for good.
  auto* goblinHealth = a.goblin->GetComponent<Whirlboom::LivingBeing>();
  // Both positions are noted before the kill, because the medkit is placed from them within the
  // TakeDamage call.
  const Vec3 heroAt = a.hero->transform.Position();
  const Vec3 goblinAt = a.goblin->transform.Position();
  goblinHealth->TakeDamage(1);
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_FALSE(a.controls->Enabled());
  EXPECT_FLOAT_EQ(a.controls->angularSpeed, 230);
  EXPECT_FLOAT_EQ(a.controls->recoilForce, 60);
  Whirlboom::BasePowerUp* medkit = a.director->medkit();
  ASSERT_NE(medkit, nullptr);
  const Vec3 medkitAt = medkit->transform().Position();
  // The two distances together pin the spot. If hero and goblin are 5 apart, the medkit is 1 from
  // him and 4 from the goblin, which is possible only on the straight line between them.
  EXPECT_NEAR(Vec3::Distance(medkitAt, heroAt), 1, 1e-4f);
  EXPECT_NEAR(Vec3::Distance(medkitAt, goblinAt), Vec3::Distance(heroAt, goblinAt) - 1, 1e-4f);
  EXPECT_TRUE(medkit->doesNotDisappear);
  a.hero->transform.SetPosition({-3, -8, 0});  // far off, so that he must ride to it
  a.ReadToTheEnd();

  // 10: his controls and full kick are back; the medkit waits.
  EXPECT_TRUE(a.controls->Enabled());
  EXPECT_FLOAT_EQ(a.controls->recoilForce, 60);
  // Ten seconds pass with the hero away from the medkit. It must neither vanish nor let the story
  // go on without him.
  RunFrames(a.world, 600);
  ASSERT_NE(a.director->medkit(), nullptr);
  EXPECT_FALSE(a.dialog->isPlaying());
  a.hero->transform.SetPosition(medkitAt);
  // Moving him does not collect anything by itself; the frames let the overlap be noticed.
  RunFrames(a.world, 2);

  // 11: picked up; the idle zoom is back for the last lines.
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_FALSE(a.controls->Enabled());
  EXPECT_TRUE(a.zoom->idleZoomEnabled);
  // Lifted to height 2 on purpose, so that the check for z = 0 after the end proves that the story
  // puts him back on the floor.
  a.hero->transform.SetPosition({heroAt.x, heroAt.y, 2});
  EXPECT_EQ(ended, 0);
  a.ReadToTheEnd();

  // The end gives everything back.
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(a.director->CutScenePlaying());
  EXPECT_TRUE(PlayerPreferences::IntroFinished());
  EXPECT_EQ(log.Count("[info] INTRO ended"), 1);
  EXPECT_EQ(a.hero->transform.Position().z, 0);
  EXPECT_TRUE(a.spawner->Enabled());
  EXPECT_TRUE(a.controls->Enabled());
  EXPECT_TRUE(a.zoom->idleZoomEnabled);
  EXPECT_TRUE(a.pause->ActiveSelf());
  EXPECT_FLOAT_EQ(a.controls->angularSpeed, 230);
  EXPECT_FLOAT_EQ(a.controls->recoilForce, 60);
  // Written as numbers and not noted beforehand, so these two checks must change along with the
  // tuning of the rewards.
  EXPECT_FLOAT_EQ(a.rewards->powerUpKillDropChance, 0.07f);
  EXPECT_FLOAT_EQ(a.rewards->killStreakDropChanceModifier, 0.03f);
  EXPECT_FLOAT_EQ(a.goblinAI->speed, goblinSpeed);
  EXPECT_EQ(a.HeroState(), "Player_Idle");
  EXPECT_EQ(MusicManager::instance()->CurrentlyPlayingMusicType(), MusicType::Gameplay);

  Lines said;
  // The prefix "[info] Dialogue: " has 17 characters, so substr(17) leaves just the spoken line.
  for (const std::string& line : log.Lines())
    if (line.rfind("[info] Dialogue: ", 0) == 0) said.push_back(line.substr(17));
  const Lines story = {
      "Whoa, that was a long night.",
      "Well, hanging out at the bar was quite fun...",
      "...but it's time to get going.",
      "Oh, what the heck...",
      "...the world is spinning!",
      "Oh, wait. It's not the world...",
      "...it's me! Well, I guess I have to stop going to the bar so often.",
      "Huh, what was that sound? Is anyone here?",
      "What the... Is that a... goblin?..",
      "Great. Not only I cannot stop from spinning, but now I am seeing things.",
      "Arghhh!!! That hurts! I don't think I can survive another hit like this.",
      "Omphh.. Why would you attack me?",
      "I don't know if you are real or not, but my shotgun is!",
      "Okay, since I cannot stop from spinning...",
      "I'll have to time the shot precisely to hit him.",
      "You asked for it.",
      "Seems like he dropped a medkit. Now if I only could reach it...",
      "I cannot walk due to my condition, but I can use my shotgun recoil to get it!",
      "I just have to shoot in the opposite direction from the medkit.",
      "Oh I feel much better now. Huh, that sound again?",
      "Well, I guess I am not alone here. Bring it on!",
  };
  // Compares the whole list, so a line that is missing, repeated, reworded or out of order fails.
  EXPECT_EQ(said, story);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

TEST(IntroScript, TheFirstGoblinHitsHardInTheIntroAndLikeAnyGoblinOnceItIsDone) {
  auto melee = [](IntroArena& a) {
    return a.world.FindByPath("FirstGoblin/Melee")->GetComponent<_local::Scripts::MeleeAttack>();
  };
  {
    // In a block of its own so that this arena is gone before the next one is built, as both use
    // the same settings and power-ups.
    IntroArena a(false, false);
    RunFrames(a.world, 1);
    // His blow leaves the hero one heart, as his line after it says.
    const auto* hero = a.heroHealth;
    // Worked out from health and damage before any blow lands. Changing either number in the data
    // means adjusting the other to keep the hero at one heart.
    EXPECT_EQ(hero->health - melee(a)->damage, 1);
  }
  IntroArena a(true, true);
  RunFrames(a.world, 1);
  // A goblin straight from the template serves as the measure, so the comparison holds through
  // later tuning of ordinary goblins.
  Object* plain = engine::Instantiate(engine::Templates::Get("Goblin"));
  auto* plainMelee =
      plain->transform.Find("Melee")->object().GetComponent<_local::Scripts::MeleeAttack>();
  EXPECT_FLOAT_EQ(a.goblinAI->speed, plain->GetComponent<_local::Scripts::EnemyAI>()->speed);
  EXPECT_EQ(melee(a)->damage, plainMelee->damage);
  EXPECT_FLOAT_EQ(melee(a)->knockBackForce, plainMelee->knockBackForce);
}

TEST(IntroScript, AGameOverInTheFightSaysTheStoryPicksUpThere) {
  for (const bool finished : {false, true}) {
    IntroArena a(finished, true);
    // For the unfinished story this goes just past the first second, when the goblin's hit lands
    // and the dialogue of step 7 starts.
    RunFrames(a.world, 61);
    if (!finished) {
      a.ReadToTheEnd();  // step 7
      RunFrames(a.world, 49);
      ASSERT_TRUE(engine::ClickAtPath(a.world, kTip));
    }
    // Far more than his three hearts, so the run ends at once in both cases.
    a.heroHealth->TakeDamage(100);
    Object* screen = a.world.FindByPath("Screens/GameOverScreen");
    // The screen does not have to open in the frame of his death, so it is polled for up to 300
    // frames.
    for (int i = 0; i < 300 && !screen->ActiveSelf(); ++i) RunFrames(a.world, 1);
    ASSERT_TRUE(screen->ActiveSelf()) << finished;
    // Exactly one of the two is shown: the note about the story while it is unfinished, the best
    // result once it is done.
    EXPECT_EQ(a.world.FindByPath("Screens/GameOverScreen/Panel/IntroNote")->ActiveSelf(),
              !finished);
    EXPECT_EQ(a.world.FindByPath("Screens/GameOverScreen/Panel/Best")->ActiveSelf(), finished);
  }
}

TEST(IntroScript, AMedkitCollectedDuringTheDialogueDoesNotHoldTheStoryUp) {
  LogCapture log;
  IntroArena a(false, true);
  RunFrames(a.world, 61);
  a.ReadToTheEnd();        // step 7
  RunFrames(a.world, 49);  // the tip takes taps after 0.8 s
  ASSERT_TRUE(engine::ClickAtPath(a.world, kTip));
  // The kill starts the dialogue of step 9 and places the medkit, so both are there for the next
  // lines.
  a.goblin->GetComponent<Whirlboom::LivingBeing>()->TakeDamage(1);
  // He drifts onto it while the goblin's fall is talked over.
  a.hero->transform.SetPosition(a.director->medkit()->transform().Position());
  RunFrames(a.world, 2);
  // The pickup is over before step 10 would begin to wait for it. The story has to notice one that
  // has already happened, since no second pickup will come to move it on.
  ASSERT_TRUE(a.director->medkit()->IsPickedUp());
  a.ReadToTheEnd();  // step 9
  ASSERT_TRUE(a.dialog->isPlaying());
  EXPECT_EQ(a.Shown(), "Oh I feel much better now. Huh, that sound again?");
  a.ReadToTheEnd();
  EXPECT_TRUE(PlayerPreferences::IntroFinished());
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// The scripted motions on their own: a hero with an animator and a camera.
class DirectorMotions : public ::testing::Test {
 protected:
  DirectorMotions() {
    hero = world.CreateObject("Hero");
    hero->AddComponent<engine::Animator>();
    start = world.CreateObject("Start");
    end = world.CreateObject("End");
    cameraObject = world.CreateObject("Camera");
    // Tilted by 15 degrees, so that a spin which snaps back to zero instead of the remembered
    // angle is found out.
    cameraObject->transform.SetLocalEulerAngles({0, 0, 15});
    // Built apart from the world so that its references are set before AddComponent hands it over.
    // The world owns it from then on, and director is just a pointer to it.
    auto d = std::make_unique<CutSceneDirector>();
    d->playerAnimator = engine::Ref<engine::Animator>(hero->GetComponent<engine::Animator>());
    d->camera = engine::Ref<engine::Camera>(cameraObject->AddComponent<engine::Camera>());
    director =
        static_cast<CutSceneDirector*>(world.CreateObject("Director")->AddComponent(std::move(d)));
    director->onStoppedMovingPlayer.Add([this] { ++walksEnded; });
    director->onStoppedRotatingCamera.Add([this] { ++spinsEnded; });
    RunFrames(world, 1);
  }
  // Declared before the world, so it is there before the director is and still there while the
  // world is torn down.
  LogCapture log;  // the director warns of the references this small world lacks
  engine::World world;
  Object* hero = nullptr;
  Object* start = nullptr;
  Object* end = nullptr;
  Object* cameraObject = nullptr;
  CutSceneDirector* director = nullptr;
  int walksEnded = 0;
  int spinsEnded = 0;
};

TEST_F(DirectorMotions, AWalkEndsWithinOneAndAHalfTimesItsSpeedOfTheEndInTheFloorPlane) {
  for (float speed : {0.5f, 2.0f}) {
    walksEnded = 0;
    start->transform.SetPosition({1, -4, 0});
    // The end lies at height 9. Even after the hero is lifted to 5 the heights differ by 4, more
    // than either stopping distance, so a walk that counted height would never end.
    end->transform.SetPosition({1, 4, 9});
    director->_movePlayerToLocation(start->transform, end->transform, speed, "", 0);
    EXPECT_EQ(hero->transform.Position(), Vec3(1, -4, 0));
    EXPECT_NEAR(hero->transform.Rotation(), 90, 1e-3f);  // facing the way he goes
    hero->transform.SetPosition({1, -4, 5});             // height does not count
    for (int frames = 0; walksEnded == 0 && frames < 2000; ++frames) RunFrames(world, 1);
    // Speed 0.5 stops within 0.75 of the end and speed 2 within 3. From 8 units away that takes
    // about 870 and 150 frames, well inside the limit of 2000.
    const float threshold = speed * 1.5f;
    const float left = 4 - hero->transform.Position().y;
    EXPECT_EQ(walksEnded, 1) << speed;
    EXPECT_FALSE(director->movingPlayer());
    EXPECT_LE(left, threshold + 1e-4f) << speed;
    // Adding back one frame's step must reach the threshold again, so he stopped in the first
    // frame inside it and not later.
    EXPECT_GT(left + speed / 60.0f, threshold - 1e-4f) << speed;  // the first frame inside
    EXPECT_EQ(hero->transform.Position().x, 1);
    const Vec3 stopped = hero->transform.Position();
    RunFrames(world, 30);
    EXPECT_EQ(walksEnded, 1);  // it stays where it stopped
    EXPECT_EQ(hero->transform.Position(), stopped);
  }
}

TEST_F(DirectorMotions, ASpinRemembersTheCameraAndSnapsBackWhenCountedTurnsAreDone) {
  struct Case {
    int turns;
    float speed;
    int framesToEnd;  // 0: it never ends by itself
  };
  // The frame counts are turns * 360 / speed * 60, rounded up: one turn at 350 takes 61.7 frames
  // and so 62, two turns at 250 take 172.8 and so 173. A negative speed turns the other way for
  // the same time, and with 0 or -1 turns the spin has no end.
  for (const Case& c : {Case{-1, 50, 0}, Case{0, 90, 0}, Case{1, 350, 62}, Case{2, -250, 173}}) {
    spinsEnded = 0;
    cameraObject->transform.SetLocalEulerAngles({0, 0, 15});
    director->_rotateCamera(c.turns, c.speed);
    EXPECT_EQ(director->cameraOriginalRotation(), Vec3(0, 0, 15));
    RunFrames(world, 30);
    EXPECT_NEAR(director->cameraRotatedDegrees(), c.speed * 0.5f, 1e-2f) << c.turns;
    // The angle is expected as a plain sum, not wrapped into 0 to 360: at -250 half a second gives
    // 15 - 125 = -110.
    EXPECT_NEAR(cameraObject->transform.LocalEulerAngles().z, 15 + c.speed * 0.5f, 1e-2f);
    if (c.framesToEnd == 0) {
      // Ten more seconds take even the slower endless spin, at 50 degrees a second, past a full
      // turn, where a counted one might have stopped.
      RunFrames(world, 600);
      EXPECT_TRUE(director->rotatingCamera()) << c.turns;
      EXPECT_EQ(spinsEnded, 0);
      director->ContinueIntroCutScene3();  // the story stops it
    } else {
      // Together with the 30 frames above this stops one short of the end: for 62 it runs 31 more,
      // making 61. The single frame after it must be the one that ends the spin.
      RunFrames(world, c.framesToEnd - 31);
      EXPECT_TRUE(director->rotatingCamera()) << c.turns;
      RunFrames(world, 1);
      EXPECT_EQ(spinsEnded, 1) << c.turns;
    }
    EXPECT_FALSE(director->rotatingCamera());
    EXPECT_EQ(cameraObject->transform.LocalEulerAngles(), Vec3(0, 0, 15)) << c.turns;
    // A spin that had only been reported as ended would move the camera again during these frames.
    RunFrames(world, 10);
    EXPECT_EQ(cameraObject->transform.LocalEulerAngles(), Vec3(0, 0, 15)) << c.turns;
  }
}

}  // namespace
