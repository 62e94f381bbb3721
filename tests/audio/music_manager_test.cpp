/*
 * Runs a MusicManager frame by frame in a world of its own and checks which clip plays, how far
 * playback has come and what is logged. Requests go to the manager directly or through
 * MusicPlayer, JinglePlayer and VolumeUtil, which are handed no reference to it, so the manager
 * has to exist before they act. The manager's kind last started, rather than the state of its
 * audio source, decides whether a repeated request does anything. Tests that depend on the choice
 * of a variation seed the shared random generator first.
 */
#include "audio/music_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/jingle_player.h"
#include "audio/music_player.h"
#include "audio/sound_manager.h"
#include "audio/volume_util.h"
#include "platform/core/random.h"
#include "test_support.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::Audio::MusicManager;
using Whirlboom::Audio::MusicPlayer;
using Whirlboom::Audio::MusicTrack;
using Whirlboom::Audio::MusicType;

// Short clips stand in for the music, so nothing long is synthesized.
const engine::AudioClip* Clip(const char* name) {
  // The tests compare clips by address, so they rely on the same name giving the same clip object
  // each time.
  return &engine::AudioClips::Get(name);
}

// The test framework builds a new fixture for each test, so each gets an empty world and managers
// do not carry over from one test to the next.
class MusicManagerTest : public ::testing::Test {
 protected:
  // The object is active, so adding the manager wakes it at once: instance() already answers when
  // this returns. All its fields are therefore filled in before it is attached. Extra tracks go
  // behind the two built-in ones, which keeps Gameplay at index 1.
  MusicManager* MakeManager(const char* name, bool survive = false, float volume = 0.6f,
                            std::vector<MusicTrack> more = {}) {
    engine::Object* o = world.CreateObject(name);
    auto* source = o->AddComponent<engine::AudioSource>();
    source->loop = true;
    source->SetVolume(volume);
    auto m = std::make_unique<MusicManager>();
    m->dontDestroyOnLoad = survive;
    m->audioSource = engine::Ref<engine::AudioSource>(source);
    m->musicTracks.push_back({MusicType::Menu, {Clip("sfx_enemy_hit_1")}});
    // Three variations make both a random draw and the order of turns visible.
    m->musicTracks.push_back(
        {MusicType::Gameplay,
         {Clip("sfx_shotgun_1"), Clip("sfx_shotgun_2"), Clip("sfx_shotgun_3")}});
    for (MusicTrack& t : more) m->musicTracks.push_back(std::move(t));
    return static_cast<MusicManager*>(o->AddComponent(std::move(m)));
  }
  // The object is left inactive, so nothing is requested until the test activates it and the test
  // chooses that moment.
  MusicPlayer* MakePlayer(MusicType type, bool onEnable, bool onStart, bool dontRestart) {
    engine::Object* o = world.CreateObject("Player");
    o->SetActive(false);
    auto p = std::make_unique<MusicPlayer>();
    p->musicToPlay = type;
    p->playOnEnable = onEnable;
    p->playOnStart = onStart;
    p->dontRestartIfAlreadyPlaying = dontRestart;
    return static_cast<MusicPlayer*>(o->AddComponent(std::move(p)));
  }
  engine::AudioSource* Source(MusicManager* m) { return m->audioSource.get(); }

  engine::World world;
};

TEST_F(MusicManagerTest, TheSameKindIfNotPlayingChangesNothingButPlayTrackRedraws) {
  // A fixed seed gives the same draws on every run, so the count of variations below cannot fail
  // now and then.
  engine::Random::Seed(3);
  MusicManager* m = MakeManager("Music");
  ASSERT_EQ(MusicManager::instance(), m);
  EXPECT_FALSE(m->CurrentlyPlayingMusicType().has_value());
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
  ASSERT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Gameplay);
  const engine::AudioClip* first = m->CurrentlyPlayingMusicClip();
  EXPECT_EQ(Source(m)->Clip(), first);
  EXPECT_TRUE(Source(m)->IsPlaying());
  // Playback has to leave zero first, or a restart could not be told from no restart. The clip
  // alone would not show it, as a new draw can pick the same one of three.
  RunFrames(world, 3);
  const float at = Source(m)->PlaybackTime();
  EXPECT_GT(at, 0);

  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
  EXPECT_EQ(m->CurrentlyPlayingMusicClip(), first);
  EXPECT_FLOAT_EQ(Source(m)->PlaybackTime(), at);  // not restarted

  // PlayTrack restarts from the beginning with a fresh draw each time.
  std::set<const engine::AudioClip*> drawn;
  for (int i = 0; i < 30; ++i) {
    m->PlayTrack(MusicType::Gameplay);
    EXPECT_FLOAT_EQ(Source(m)->PlaybackTime(), 0);
    drawn.insert(m->CurrentlyPlayingMusicClip());
  }
  // Thirty draws from three clips miss one of them with a chance of about 1 in 60,000, and the
  // seed settles the outcome.
  EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(MusicManagerTest, TheKindTestIsOnTheKindLastStartedNotOnWhetherItSounds) {
  MusicManager* m = MakeManager("Music");
  m->PlayTrack(MusicType::Menu);
  // The source is stopped without the manager's knowledge, so Menu stays the kind last started and
  // the next request for it is ignored.
  Source(m)->Stop();
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Menu);
  EXPECT_FALSE(Source(m)->IsPlaying());
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
  EXPECT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Gameplay);
  EXPECT_TRUE(Source(m)->IsPlaying());
}

TEST_F(MusicManagerTest, VariationsTakeTurnsAtTheLoopsEndAfterTheirPasses) {
  MusicManager* m = MakeManager("Music");
  m->musicTracks[1].loopsBeforeNextVariation = 2;
  // The start draws once, like any start; the turns that follow draw nothing.
  const auto drawsAfterOne = [] {
    engine::Random::Seed(7);
    engine::Random::Range(0, 3);
    return engine::Random::Range(0, 1 << 30);
  }();
  engine::Random::Seed(7);
  m->PlayTrack(MusicType::Gameplay);
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), drawsAfterOne) << "one draw at the start";
  // Seeding again starts a second count, which covers the turns. After the loop one draw is made
  // by hand, and the next number matches only if the turns drew nothing.
  engine::Random::Seed(7);
  const auto& clips = m->musicTracks[1].musicTrackVariations;
  const auto index = [&] {
    return std::find(clips.begin(), clips.end(), m->CurrentlyPlayingMusicClip()) - clips.begin();
  };
  // Each of the three clips (about 0.6 s) plays twice over, then the next follows from its
  // start; the kind stays the same, so a request for it changes nothing.
  std::vector<long> order{index()};
  float longestPass = 0, sounded = 0;
  // Eight seconds at about 1.2 s a turn give some six changes, well above the three that four
  // entries need.
  for (int frame = 0; frame < 60 * 8; ++frame) {
    RunFrames(world, 1);
    sounded += 1.0f / 60;
    // A change is noticed in the frame it happens, so the new clip can only be a moment into its
    // playback. The time is recorded at a change only, which leaves out the unfinished last turn.
    if (index() != order.back()) {
      EXPECT_LT(Source(m)->PlaybackTime(), 0.05f);
      longestPass = std::max(longestPass, sounded);
      sounded = 0;
      order.push_back(index());
    }
    // Asking in every frame shows that a request for the current kind does not disturb the count
    // of passes either.
    m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
    ASSERT_TRUE(Source(m)->IsPlaying());
  }
  ASSERT_GE(order.size(), 4u);
  engine::Random::Range(0, 3);
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), drawsAfterOne) << "no draw at a turn";
  // The first clip is drawn, so only the steps are fixed: after index 2 comes 0.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % 3);
  // The two limits come to 1.3 s and 1.0 s. Two passes of about 0.6 s fit between them, while one
  // pass or three would not.
  EXPECT_LT(longestPass, 2 * 0.6f + 0.1f);
  EXPECT_GT(longestPass, 2 * 0.55f - 0.1f);
}

TEST_F(MusicManagerTest, AJingleHoldsTheMusicAndNeverBecomesTheKindLastStarted) {
  MusicManager* m =
      MakeManager("Music", false, 0.6f, {{MusicType::GameOver, {Clip("sfx_enemy_hit_2")}, false}});
  auto* jingles = world.CreateObject("Jingles")->AddComponent<engine::AudioSource>();
  // Jingles get a source of their own, so the music can be paused with its clip and position kept.
  m->jingleSource = engine::Ref<engine::AudioSource>(jingles);
  m->PlayTrack(MusicType::Gameplay);
  const engine::AudioClip* track = m->CurrentlyPlayingMusicClip();
  RunFrames(world, 5);
  const float heldAt = Source(m)->PlaybackTime();

  auto* screen = world.CreateObject("GameOverScreen");
  // The screen is inactive while the kind is set, because activating it is what plays the jingle.
  screen->SetActive(false);
  screen->AddComponent<Whirlboom::Audio::JinglePlayer>()->jingleToPlay = MusicType::GameOver;
  screen->SetActive(true);
  EXPECT_TRUE(jingles->IsPlaying());
  EXPECT_TRUE(Source(m)->IsPaused()) << "the music holds its place";
  EXPECT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Gameplay);
  EXPECT_FLOAT_EQ(jingles->Volume(), 0.6f) << "as loud as the music";
  RunFrames(world, 60);  // the jingle is a tenth of a second long
  EXPECT_FALSE(jingles->IsPlaying()) << "a jingle plays once";
  EXPECT_TRUE(Source(m)->IsPlaying()) << "then the music goes on";
  EXPECT_EQ(Source(m)->Clip(), track);
  EXPECT_GE(Source(m)->PlaybackTime(), heldAt);

  // The next run's request for the same music ends a jingle that still sounds and carries
  // the track on; a start of other music ends it too.
  m->PlayJingle(MusicType::GameOver);
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
  EXPECT_FALSE(jingles->IsPlaying());
  EXPECT_TRUE(Source(m)->IsPlaying());
  EXPECT_EQ(m->CurrentlyPlayingMusicClip(), track);
  m->PlayJingle(MusicType::GameOver);
  m->PlayTrack(MusicType::Menu);
  EXPECT_FALSE(jingles->IsPlaying());
  EXPECT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Menu);
  // A second later Menu must still sound: the jingle that was cut short may not leave the music
  // paused.
  RunFrames(world, 60);
  EXPECT_TRUE(Source(m)->IsPlaying());

  m->SetMusicEnabled(false);
  m->PlayJingle(MusicType::GameOver);
  EXPECT_FLOAT_EQ(jingles->Volume(), 0) << "music switched off silences the jingles too";
}

TEST_F(MusicManagerTest, AKindWithoutMusicWarnsOnceAndTheMusicGoesOn) {
  LogCapture log;
  MusicManager* m = MakeManager("Music");
  m->PlayTrack(MusicType::Menu);
  m->PlayTrack(MusicType::Tutorial);
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Tutorial);
  // Both ways of asking share one warning, so the second request adds none.
  EXPECT_EQ(log.Count("[warning] No music for Tutorial on 'Music'"), 1) << log.Joined();
  EXPECT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Menu);
  EXPECT_TRUE(Source(m)->IsPlaying());
}

// The repeated entry is reported on waking, so the list is filled while the object is inactive.
TEST_F(MusicManagerTest, AKindListedTwiceIsReportedAndTheFirstEntryIsUsed) {
  LogCapture log;
  engine::Object* o = world.CreateObject("Music");
  o->SetActive(false);
  auto* source = o->AddComponent<engine::AudioSource>();
  auto* m = o->AddComponent<MusicManager>();
  m->audioSource = engine::Ref<engine::AudioSource>(source);
  m->musicTracks.push_back({MusicType::Menu, {Clip("sfx_shotgun_1")}});
  m->musicTracks.push_back({MusicType::Menu, {Clip("sfx_shotgun_2")}});
  o->SetActive(true);
  EXPECT_EQ(log.Count("Music type Menu is listed twice on 'Music'; the first entry is used"), 1);
  m->PlayTrack(MusicType::Menu);
  EXPECT_EQ(m->CurrentlyPlayingMusicClip(), Clip("sfx_shotgun_1"));
}

TEST_F(MusicManagerTest, SwitchingOffKeepsTheTrackGoingSilentlyAndOnSetsFullVolume) {
  LogCapture log;
  // A volume of 0.4 tells full volume apart from a return to the earlier one.
  MusicManager* m = MakeManager("Music", false, 0.4f);
  auto* util = world.CreateObject("Settings")->AddComponent<Whirlboom::Audio::VolumeUtil>();
  EXPECT_TRUE(m->MusicEnabled());
  util->DisableMusic();
  EXPECT_FALSE(m->MusicEnabled());
  EXPECT_FLOAT_EQ(Source(m)->Volume(), 0);
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);  // requests still change the track
  EXPECT_EQ(m->CurrentlyPlayingMusicType(), MusicType::Gameplay);
  util->EnableMusic();
  EXPECT_FLOAT_EQ(Source(m)->Volume(), 1);  // not the 0.4 of its data
  EXPECT_EQ(log.Count("[info] Disabling Music"), 1);
  EXPECT_EQ(log.Count("[info] Enabling Music"), 1);
}

TEST_F(MusicManagerTest, TheSoundSwitchesReachTheSoundManager) {
  LogCapture log;
  engine::Object* o = world.CreateObject("Sound");
  auto* sounds = o->AddComponent<Whirlboom::Audio::SoundManager>();
  auto* util = world.CreateObject("Settings")->AddComponent<Whirlboom::Audio::VolumeUtil>();
  util->DisableSound();
  EXPECT_FALSE(sounds->SoundEnabled);
  util->EnableSound();
  EXPECT_TRUE(sounds->SoundEnabled);
  EXPECT_TRUE(log.Has("[info] Disabling Sound"));
  EXPECT_TRUE(log.Has("[info] Enabling Sound"));
}

TEST_F(MusicManagerTest, ADuplicateSurvivorRemovesItselfAndTheMusicGoesOn) {
  MusicManager* first = MakeManager("Music", true);
  // Without this frame the first manager would not yet be marked to survive when the second one
  // appears.
  RunFrames(world, 1);  // start marks it to survive
  first->PlayTrack(MusicType::Menu);
  MusicManager* second = MakeManager("Music2", true);
  EXPECT_TRUE(second->object().IsDestroyed());
  // Lets the removal of the second manager run its course, which must not clear the instance that
  // the first one holds.
  RunFrames(world, 1);
  EXPECT_EQ(MusicManager::instance(), first);
  EXPECT_TRUE(Source(first)->IsPlaying());
}

TEST_F(MusicManagerTest, ASurvivingManagerCarriesItsTrackIntoTheNextScene) {
  MusicManager* m = MakeManager("Music", true);
  RunFrames(world, 1);
  m->PlayTrack(MusicType::Gameplay);
  const engine::AudioClip* clip = m->CurrentlyPlayingMusicClip();
  RunFrames(world, 5);
  // The new scene brings no objects, so whatever is found afterwards has survived the change.
  world.ReplaceScene({}, {"Next", 1});
  RunFrames(world, 1);
  ASSERT_EQ(MusicManager::instance(), m);
  m->PlayTrackTypeIfNotAlreadyPlaying(MusicType::Gameplay);
  EXPECT_EQ(m->CurrentlyPlayingMusicClip(), clip);
  // No frame has run since the request, so a restart would read zero here.
  EXPECT_GT(Source(m)->PlaybackTime(), 0);
}

TEST_F(MusicManagerTest, APlayerOnEnableAndStartAsksTwiceAndTheSecondDoesNothing) {
  MusicManager* m = MakeManager("Music");
  MusicPlayer* p = MakePlayer(MusicType::Gameplay, true, true, true);
  // Activation makes the first request and the following frame, with its start, the second.
  p->object().SetActive(true);
  RunFrames(world, 1);
  const engine::AudioClip* clip = m->CurrentlyPlayingMusicClip();
  ASSERT_NE(clip, nullptr);
  RunFrames(world, 3);
  EXPECT_EQ(m->CurrentlyPlayingMusicClip(), clip);
  EXPECT_GT(Source(m)->PlaybackTime(), 0);  // never restarted
}

TEST_F(MusicManagerTest, APlayerThatMayRestartStartsAgainOnEveryEnable) {
  MusicManager* m = MakeManager("Music");
  MusicPlayer* p = MakePlayer(MusicType::Menu, true, false, false);
  p->object().SetActive(true);
  RunFrames(world, 4);
  EXPECT_GT(Source(m)->PlaybackTime(), 0);
  p->object().SetActive(false);
  p->object().SetActive(true);
  RunFrames(world, 1);
  // One frame after a restart playback stands at 1/60 s, about 0.017. Without the restart it would
  // have gone on past the four earlier frames, to about 0.067 or more.
  EXPECT_NEAR(Source(m)->PlaybackTime(), 1.0 / 60, 1e-3);
}

TEST_F(MusicManagerTest, APlayerWithoutManagerWarnsInsteadOfCrashing) {
  LogCapture log;
  MusicPlayer* p = MakePlayer(MusicType::Menu, false, true, true);
  p->object().SetActive(true);
  // The player asks on start, which comes with the first frame, so the warning does not exist
  // before it.
  RunFrames(world, 1);
  EXPECT_TRUE(log.Has("[warning] No music manager to play Menu music")) << log.Joined();
}

}  // namespace
