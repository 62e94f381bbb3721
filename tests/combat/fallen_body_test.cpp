/*
 * Kills and revives a hero made of three nested sprites and checks how they are sorted. While he
 * is dead his sprites move to the Decals layer with their orders raised, and revival puts back the
 * layer and order each had before.
 */
#include "combat/fallen_body.h"

#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "platform/render/components.h"

namespace {

using combat_test::MakeBeing;
using testing_support::RunFrames;

engine::SpriteRenderer* Sprite(engine::Object* o, const char* layer, int order) {
  auto* r = o->AddComponent<engine::SpriteRenderer>();
  r->sortingLayer = layer;
  r->orderInLayer = order;
  return r;
}

// The hero's make-up: his body, the weapon in his hands, its flash on the effects layer.
TEST(FallenBody, TheFallenLieUnderTheLivingInTheirOwnOrderAndRiseBackOnRevival) {
  engine::World world;
  // The false keeps the object active on death, so the fallen hero stays in the scene.
  Whirlboom::LivingBeing* being = MakeBeing(world, "Hero", {2, 2, 2, 0, false}, "Player");
  engine::Object* hero = &being->object();
  engine::Object* pivot = world.CreateObject("WeaponPivot", &hero->transform);
  engine::Object* muzzle = world.CreateObject("Muzzle", &pivot->transform);
  engine::SpriteRenderer* body = Sprite(hero, "Characters", 2);
  engine::SpriteRenderer* weapon = Sprite(pivot, "Characters", 3);
  engine::SpriteRenderer* flash = Sprite(muzzle, "Effects", 0);
  hero->AddComponent<Whirlboom::FallenBody>();
  RunFrames(world, 1);

  being->TakeDamage(5);
  being->Kill();  // a second death (the victory's sweep) lays nothing lower
  // Each order is the old one plus 10: 2, 3 and 0 become 12, 13 and 10, which keeps body below
  // weapon. A shift applied again by the second death would give 22, 23 and 20. The muzzle is a
  // grandchild, so nested sprites count too.
  for (auto [r, order] : {std::pair{body, 12}, {weapon, 13}, {flash, 10}}) {
    EXPECT_EQ(r->sortingLayer, "Decals");
    EXPECT_EQ(r->orderInLayer, order);
  }
  being->Revive();
  EXPECT_EQ(body->sortingLayer, "Characters");
  EXPECT_EQ(body->orderInLayer, 2);
  EXPECT_EQ(weapon->orderInLayer, 3);
  EXPECT_EQ(flash->sortingLayer, "Effects");
  EXPECT_EQ(flash->orderInLayer, 0);
}

}  // namespace
