#include "platform/core/handle.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace engine {
namespace {

class Gun : public Component {};
class Shotgun : public Gun {};
class Shield : public Component {};

// Bare handles come back from outside the engine (physics user data); the Ref made from one
// must never hand out a pointer of the wrong type.
TEST(HandleDeathTest, ARefFromAHandleOfAnotherKindOrTypeReadsAsNull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World world;
  Object* o = world.CreateObject("Hero");
  auto* shotgun = o->AddComponent<Shotgun>();
  auto* shield = o->AddComponent<Shield>();

  // Same or base type: the target itself.
  EXPECT_EQ(Ref<Shotgun>::FromHandle(shotgun->handle()).get(), shotgun);
  EXPECT_EQ(Ref<Gun>::FromHandle(shotgun->handle()).get(), shotgun);
  EXPECT_EQ(Ref<Component>::FromHandle(shield->handle()).get(), shield);
  EXPECT_EQ(Ref<Object>::FromHandle(o->handle()).get(), o);

  // Another kind or type. Release builds read null; debug builds stop at the mistake.
  const Handle shieldHandle = shield->handle(), shotgunHandle = shotgun->handle();
  const Handle objectHandle = o->handle();
#ifdef NDEBUG
  EXPECT_EQ(Ref<Gun>::FromHandle(shieldHandle).get(), nullptr);
  EXPECT_EQ(Ref<Object>::FromHandle(shotgunHandle).get(), nullptr);
  EXPECT_EQ(Ref<Shotgun>::FromHandle(objectHandle).get(), nullptr);
  EXPECT_EQ(Ref<Component>::FromHandle(objectHandle).get(), nullptr);
#else
  EXPECT_DEATH(Ref<Gun>::FromHandle(shieldHandle), "another type");
  EXPECT_DEATH(Ref<Object>::FromHandle(shotgunHandle), "another type");
  EXPECT_DEATH(Ref<Shotgun>::FromHandle(objectHandle), "another type");
#endif

  // A handle whose target is gone reads as null in every build, and stays null even when its
  // slot holds something new.
  Ref<Gun> kept = Ref<Gun>::FromHandle(shotgunHandle);
  world.Destroy(o);
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(kept.get(), nullptr);
  EXPECT_EQ(Ref<Gun>::FromHandle(shotgunHandle).get(), nullptr);
  Object* next = world.CreateObject("Next");
  next->AddComponent<Shotgun>();
  EXPECT_EQ(Ref<Gun>::FromHandle(shotgunHandle).get(), nullptr);
  EXPECT_EQ(Ref<Object>::FromHandle(objectHandle).get(), nullptr);
}

}  // namespace
}  // namespace engine
