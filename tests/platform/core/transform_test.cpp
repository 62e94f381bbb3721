/*
 * Checks transforms through their parent chain, and the angle and smoothing helpers. The transform
 * tests set local or world values on objects in a fresh World and read the other kind back, so the
 * conversion is covered in both directions.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, ChildrenFollowTheirParentsPlacement) {
  engine::World world;
  auto* parent = world.CreateObject("Hero");
  auto* child = world.CreateObject("Muzzle", &parent->transform);
  child->transform.SetLocalPosition({1, 0, 0});
  parent->transform.SetPosition({2, 3, 0});
  parent->transform.SetRotation(90);
  parent->transform.SetLocalScale({2, 2, 1});
  // The local point (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and shifted by (2,
  // 3), giving (2, 5).
  ExpectNear(child->transform.Position(), {2, 5, 0});
  EXPECT_NEAR(child->transform.Rotation(), 90, 1e-4);
  Vec2 right = parent->transform.Right();
  EXPECT_NEAR(right.x, 0, 1e-5);
  EXPECT_NEAR(right.y, 1, 1e-5);
  child->transform.SetPosition({2, 3, 0});
  ExpectNear(child->transform.LocalPosition(), {0, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
  engine::World world;
  auto* a = world.CreateObject("A");
  auto* b = world.CreateObject("B");
  a->transform.SetPosition({5, 0, 0});
  b->transform.SetPosition({1, 1, 0});
  // With true the world position stays and the local x becomes 1 - 5 = -4; with false below, those
  // local numbers become the world position.
  b->transform.SetParent(&a->transform, true);
  ExpectNear(b->transform.Position(), {1, 1, 0});
  ExpectNear(b->transform.LocalPosition(), {-4, 1, 0});
  b->transform.SetParent(nullptr, false);
  ExpectNear(b->transform.Position(), {-4, 1, 0});
  EXPECT_EQ(a->transform.Find("B"), nullptr);
}

TEST(Transform, EulerAnglesKeepXAndYAndRotateAboutZ) {
  engine::World world;
  auto* cam = world.CreateObject("Camera");
  cam->transform.SetLocalEulerAngles({0, 0, 29.169f});
  ExpectNear(cam->transform.EulerAngles(), {0, 0, 29.169f});
  Vec3 e = cam->transform.LocalEulerAngles();
  e.z += 10;
  cam->transform.SetLocalEulerAngles(e);
  EXPECT_NEAR(cam->transform.Rotation(), 39.169f, 1e-4);
}

TEST(Math, AngleHelpers) {
  EXPECT_FLOAT_EQ(engine::DeltaAngle(170, -170), 20);
  EXPECT_FLOAT_EQ(engine::MoveTowardsAngle(0, 180, 30), 30);
  // The short way from 10 to 350 is -20, within the step of 30, so the target is reached but
  // expressed as -10.
  EXPECT_FLOAT_EQ(engine::MoveTowardsAngle(10, 350, 30), -10);
  EXPECT_FLOAT_EQ(engine::MoveTowardsAngle(0, 20, 30), 20);
}

TEST(Math, SmoothDampConvergesWithoutPassingTheTarget) {
  float v = 0, x = 10;
  for (int i = 0; i < 600; ++i) {
    x = engine::SmoothDamp(x, 5, v, 0.3f, 10.0f, 1.0f / 60);
    ASSERT_GE(x, 5.0f);
  }
  EXPECT_NEAR(x, 5, 0.01);
  Vec3 vel, p{0, 0, -10};
  // The 1e30 speed limit leaves the motion uncapped in practice, and 600 steps of 1/60 s give it
  // 10 s to settle.
  for (int i = 0; i < 600; ++i) p = engine::SmoothDamp(p, {3, 4, -10}, vel, 0.3f, 1e30f, 1.0f / 60);
  EXPECT_NEAR(p.x, 3, 1e-3);
  EXPECT_NEAR(p.y, 4, 1e-3);
}

}  // namespace
