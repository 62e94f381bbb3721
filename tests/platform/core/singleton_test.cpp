/*
 * Tries the two policies for a single shared instance, both applied in Wake and so settled before
 * AddComponent returns. Manager keeps the first claimant and has a newcomer's object destroyed;
 * Camera hands the place to the latest. Release in OnDestroy empties the place when the holder
 * goes.
 */
#include "platform/core/singleton.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace engine {
namespace {

// A manager that arrives again with every scene: the first stays.
class Manager : public Component {
 public:
  bool woke = false;

 protected:
  void Wake() override {
    // A refused newcomer must leave here, or the rest of its set-up would run on an object already
    // marked for removal.
    if (!Singleton<Manager>::ClaimOrRemove(this)) return;
    woke = true;
  }
  // Runs for a removed duplicate too, so it may clear the place only when this instance holds it.
  void OnDestroy() override { Singleton<Manager>::Release(this); }
};

// The newest takes over.
class Camera : public Component {
 protected:
  void Wake() override { Singleton<Camera>::Replace(this); }
};

TEST(Singleton, TheFirstStaysANewcomerRemovesItsObjectAndTheNewestCameraTakesOver) {
  World world;
  auto* first = world.CreateObject("First")->AddComponent<Manager>();
  Object* second = world.CreateObject("Second");
  auto* duplicate = second->AddComponent<Manager>();
  EXPECT_EQ(Singleton<Manager>::Get(), first);
  EXPECT_TRUE(first->woke);
  EXPECT_FALSE(duplicate->woke) << "a newcomer stops its own wake";
  EXPECT_TRUE(second->IsDestroyed());
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(Singleton<Manager>::Get(), first) << "removing the duplicate leaves the survivor";

  world.Destroy(&first->object());
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(Singleton<Manager>::Get(), nullptr);
  auto* next = world.CreateObject("Next")->AddComponent<Manager>();
  EXPECT_EQ(Singleton<Manager>::Get(), next);

  auto* a = world.CreateObject("A")->AddComponent<Camera>();
  EXPECT_EQ(Singleton<Camera>::Get(), a);
  auto* b = world.CreateObject("B")->AddComponent<Camera>();
  EXPECT_EQ(Singleton<Camera>::Get(), b);
}

}  // namespace
}  // namespace engine
