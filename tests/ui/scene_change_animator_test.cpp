/*
 * Drives a real world through scene changes and checks the fader by what can be seen from outside:
 * the animator's state name, the active scene, the objects still alive, the load count and the
 * log. A test asks for a scene with FadeToScene, then steps frames until the animator reports the
 * state it waits for. The fixture counts loads through the world's sceneLoaded event and zeroes
 * that count once its own first load is done. The fader is looked up through its static instance
 * at each use, so tests that cross a load need not keep a pointer to it.
 */
#include "ui/scene_change_animator.h"

#include <gtest/gtest.h>

#include "platform/data/loader.h"
#include "test_support.h"

namespace {

using lumenkit::ui::SceneChangeAnimator;
using testing_support::LogCapture;
using testing_support::RunFrames;

// Three small scenes that each carry the game's own fade (template and controller).
class SceneChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetBuildList({"FadeA", "FadeB", "FadeC"});
    world.SetSceneBuilder(&engine::BuildSceneByName);
    world.sceneLoaded.Add([this](const engine::SceneInfo&, engine::LoadSceneMode) { ++loads; });
    // A fatal assertion, so the frames below run only if FadeA really loaded. The handler above
    // has already counted this load, hence the reset to 0.
    ASSERT_TRUE(world.LoadSceneNow("FadeA"));
    loads = 0;
    RunFrames(world, 60);  // the opening fade is over
  }
  SceneChangeAnimator* Fader() { return SceneChangeAnimator::instance(); }
  std::string State() { return Fader()->GetComponent<engine::Animator>()->CurrentStateName(); }
  int Alive(const char* name) {
    int n = 0;
    // Destroyed objects can still be in the list, so they are skipped; otherwise a replaced marker
    // could count as alive.
    for (const auto& o : world.Objects())
      if (!o->IsDestroyed() && o->Name() == name) ++n;
    return n;
  }
  // Frames until the animator shows the state, at most `limit`.
  int FramesUntil(const char* state, int limit = 120) {
    // The frame runs before the state is read, so the Clear in which a request is made is not
    // taken for the Clear that ends the fade. A timeout gives -1, which the callers' check for
    // more than 0 rejects.
    for (int i = 1; i <= limit; ++i) {
      world.RunFrame(1.0f / 60);
      if (State() == state) return i;
    }
    return -1;
  }

  // Declared before the world, so the assets exist first and are destroyed after it.
  testing_support::FixtureAssets assets;
  engine::World world;
  int loads = 0;
};

TEST_F(SceneChangeTest, TheFirstFaderSurvivesAndTheNewcomerRemovesItself) {
  SceneChangeAnimator* first = Fader();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(State(), "Clear");  // the first scene is not faded in by the fader
  first->FadeToScene(std::string("FadeB"));
  ASSERT_GT(FramesUntil("Clear"), 0);
  EXPECT_EQ(world.ActiveScene().name, "FadeB");
  EXPECT_EQ(Fader(), first);
  EXPECT_EQ(Alive("SceneChangeAnimator"), 1);
  EXPECT_EQ(Alive("MarkerB"), 1);
  EXPECT_EQ(Alive("MarkerA"), 0);
}

TEST_F(SceneChangeTest, NothingLoadsBeforeTheFadeOutEndsAndTheLaterRequestWins) {
  Fader()->FadeToScene(std::string("FadeB"));
  RunFrames(world, 8);
  EXPECT_EQ(State(), "FadeOut");
  // Build indices start at 0, so 2 is FadeC. It arrives while the fade-out for FadeB is still
  // running.
  Fader()->FadeToScene(2);
  RunFrames(world, 4);
  EXPECT_EQ(world.ActiveScene().name, "FadeA");
  ASSERT_GT(FramesUntil("Clear"), 0);
  EXPECT_EQ(world.ActiveScene().name, "FadeC");
  // One load in total proves that FadeB was replaced, not loaded on the way to FadeC.
  EXPECT_EQ(loads, 1);
  // The second request does not linger: no further fade starts by itself.
  RunFrames(world, 90);
  EXPECT_EQ(State(), "Clear");
  EXPECT_EQ(loads, 1);
}

TEST_F(SceneChangeTest, EveryLoadFadesInExactlyOnce) {
  LogCapture log;
  const char* order[] = {"FadeB", "FadeC", "FadeA", "FadeB"};
  int fadeIns = 0;
  for (const char* scene : order) {
    Fader()->FadeToScene(std::string(scene));
    for (int i = 0; i < 120; ++i) {
      std::string before = State();
      world.RunFrame(1.0f / 60);
      // Counts the step into FadeIn, not the frames spent there: a fade-in lasting 20 frames adds
      // 1, and a second start would add another.
      if (State() == "FadeIn" && before != "FadeIn") ++fadeIns;
    }
    EXPECT_EQ(world.ActiveScene().name, scene);
    EXPECT_EQ(State(), "Clear");
  }
  EXPECT_EQ(loads, 4);
  EXPECT_EQ(fadeIns, 4);
  EXPECT_EQ(log.Count("loaded, fading in"), 4) << log.Joined();
}

TEST_F(SceneChangeTest, ARestartByTheActiveBuildIndexLoadsTheSceneAfresh) {
  engine::Object* marker = world.FindByPath("MarkerA");
  ASSERT_NE(marker, nullptr);
  engine::Ref<engine::Object> old(marker);
  Fader()->FadeToScene(world.ActiveScene().buildIndex);
  ASSERT_GT(FramesUntil("FadeIn"), 0);
  EXPECT_EQ(world.ActiveScene().name, "FadeA");
  // The reference turns false once its object is destroyed, so the one MarkerA found below must be
  // a new object.
  EXPECT_FALSE(old);
  EXPECT_EQ(Alive("MarkerA"), 1);
  ASSERT_GT(FramesUntil("Clear"), 0);
}

TEST_F(SceneChangeTest, TheCurtainTakesPressesOnlyWhileItIsDown) {
  engine::Object* curtain = world.FindByPath("SceneChangeAnimator/Curtain");
  ASSERT_NE(curtain, nullptr);
  EXPECT_FALSE(curtain->ActiveSelf());
  Fader()->FadeToScene(1);
  ASSERT_GT(FramesUntil("Covered"), 0);
  EXPECT_TRUE(curtain->ActiveSelf());
  ASSERT_GT(FramesUntil("Clear"), 0);
  EXPECT_FALSE(curtain->ActiveSelf());
}

TEST_F(SceneChangeTest, AnUnknownSceneIsAnErrorAndNothingHappens) {
  LogCapture log;
  Fader()->FadeToScene(std::string("Nowhere"));
  RunFrames(world, 60);
  EXPECT_TRUE(log.Has("[error] Cannot fade to scene Nowhere: it is not in the build list"));
  EXPECT_EQ(State(), "Clear");
  EXPECT_EQ(loads, 0);
}

TEST_F(SceneChangeTest, AnIndexBeyondTheBuildListUncoversTheSceneAgain) {
  LogCapture log;
  // The list has indices 0 to 2. Unlike an unknown name, a bad index still starts the fade, so the
  // wait is for the return to Clear.
  Fader()->FadeToScene(7);
  ASSERT_GT(FramesUntil("Clear"), 0);
  EXPECT_TRUE(log.Has("Cannot load scene with build index 7: the build list has 3 scenes"))
      << log.Joined();
  EXPECT_EQ(world.ActiveScene().name, "FadeA");
}

TEST_F(SceneChangeTest, ANameMayBeGivenAsTheScenesPath) {
  Fader()->FadeToScene(std::string("assets/scenes/menu/FadeC.scene.json"));
  ASSERT_GT(FramesUntil("Clear"), 0);
  EXPECT_EQ(world.ActiveScene().name, "FadeC");
}

}  // namespace
