// The arena's own data played fair: wherever a goblin pins the hero, against a rounded corner
// or a prop, a good share of his spin's facings kick him free (a square corner or a prop an inch
// from a wall pinned him for every facing); and the goblins' fireballs can be shot down without
// counting as goblins, which held spawns back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/enemy_ai.h"
#include "combat/projectile.h"
#include "quiet_arena.h"

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using testing_support::RunFrames;

constexpr float kHeroRadius = 0.45f;
constexpr float kGoblinRadius = 0.38f;

// Where the hero is pinned and the way into the room, from which the goblin presses.
struct Pin {
  std::string where;
  Vec2 hero;
  Vec2 room;
};

struct ArenaWithoutEnemies : arena_test::QuietArena {
  ArenaWithoutEnemies() {
    // He keeps the facing the test gives him, and takes no damage from the goblin's blows;
    // their shoves still land.
    controller->angularSpeed = 0;
    hero->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
    RunFrames(world, 2);
  }

  // The hero at `at`, at rest, and an unkillable goblin touching him from `side`, pressing on.
  Object* GoblinPressing(Vec2 at, Vec2 side) {
    hero->transform.SetPosition({at.x, at.y, 0});
    body->SetVelocity({0, 0});
    side = side.Normalized();
    const Vec2 g = at + side * (kHeroRadius + kGoblinRadius + 0.03f);
    Object* goblin = engine::Instantiate(engine::Templates::Get("Goblin"), Vec3{g.x, g.y, 0},
                                         engine::AngleOf(side * -1.0f));
    goblin->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
    return goblin;
  }

  // The hero pinned at `pin` by a goblin that keeps pressing, facing `facing` degrees, fires
  // once: true when the kick carries him clear of the spot.
  bool KicksFree(const Pin& pin, float facing) {
    Object* goblin = GoblinPressing(pin.hero, pin.room);
    RunFrames(world, 15);
    const Vec2 pinned = hero->transform.Position().xy();
    hero->transform.SetRotation(facing);
    controller->Fire();
    RunFrames(world, 45);
    const bool free = Vec2::Distance(hero->transform.Position().xy(), pinned) > 1.5f;
    engine::Destroy(goblin);
    RunFrames(world, 10);  // the shotgun reloads, the goblin is gone
    return free;
  }

  // Where a goblin pressing from behind drives the hero, from `start` along `push`: the pin is
  // wherever the walls stop him.
  Pin PushedInto(std::string where, Vec2 start, Vec2 push) {
    Object* goblin = GoblinPressing(start, push * -1.0f);
    RunFrames(world, 150);
    const Vec2 at = hero->transform.Position().xy();
    Pin pin{std::move(where), at, goblin->transform.Position().xy() - at};
    engine::Destroy(goblin);
    RunFrames(world, 1);
    return pin;
  }

  // The room's four corners, the hero driven into each along its diagonal and along both walls.
  std::vector<Pin> CornerPins() {
    auto face = [&](const char* wall, float side) {
      Object* w = world.FindByPath(std::string("Walls/") + wall);
      const Vec2 size = w->GetComponent<engine::BoxCollider2D>()->size;
      return w->transform.Position().xy() + size * (0.5f * side);
    };
    const float left = face("WallLeft", 1).x, right = face("WallRight", -1).x;
    const float top = face("WallTop", -1).y, bottom = face("WallBottom", 1).y;
    std::vector<Pin> pins;
    for (const Vec2 corner :
         {Vec2{left, top}, Vec2{right, top}, Vec2{left, bottom}, Vec2{right, bottom}}) {
      const Vec2 in{corner.x < 0 ? 1.0f : -1.0f, corner.y < 0 ? 1.0f : -1.0f};
      const std::string name = std::string(corner.y > 0 ? "top " : "bottom ") +
                               (corner.x < 0 ? "left" : "right") + " corner";
      const float off = kHeroRadius + 0.01f, far = 2.6f;
      pins.push_back(PushedInto(name + " along its diagonal", corner + in * far, in * -1.0f));
      pins.push_back(PushedInto(name + " along the side wall",
                                corner + Vec2{in.x * off, in.y * far}, {0, -in.y}));
      pins.push_back(PushedInto(name + " along the end wall", corner + Vec2{in.x * far, in.y * off},
                                {-in.x, 0}));
    }
    return pins;
  }

  // Against every side and every corner of each solid prop.
  std::vector<Pin> PropPins() const {
    std::vector<Pin> pins;
    for (engine::Transform* t : world.FindByPath("Props")->transform.Children()) {
      auto* box = t->object().GetComponent<engine::BoxCollider2D>();
      if (!box) continue;
      const Vec2 c = t->Position().xy(), h = box->size * 0.5f;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          if (dx == 0 && dy == 0) continue;
          const Vec2 side{static_cast<float>(dx), static_cast<float>(dy)};
          const Vec2 rim = c + Vec2{h.x * side.x, h.y * side.y};
          pins.push_back(
              {t->object().Name() + " side " + std::to_string(dx) + "," + std::to_string(dy),
               rim + side.Normalized() * (kHeroRadius + 0.01f), side});
        }
      }
    }
    return pins;
  }
};

TEST(ArenaFairness, APinnedHeroKicksFreeFromEveryCornerAndProp) {
  ArenaWithoutEnemies arena;
  std::vector<Pin> pins = arena.CornerPins();
  const std::vector<Pin> props = arena.PropPins();
  ASSERT_FALSE(props.empty());
  pins.insert(pins.end(), props.begin(), props.end());
  // A plain stretch of wall, for scale.
  pins.push_back({"the left wall", {-5.5f + kHeroRadius + 0.01f, 0}, {1, 0}});
  for (const Pin& pin : pins) {
    int free = 0;
    for (int facing = 0; facing < 360; facing += 10)
      if (arena.KicksFree(pin, static_cast<float>(facing))) ++free;
    // A quarter of the turn at least (a plain wall frees him from about half of it): the spin
    // brings such a facing round within a second. A square corner freed him from none to a
    // fifth of it.
    EXPECT_GE(free, 9) << pin.where << ": " << free << " of 36 facings kick him free";
  }
}

// A fireball standing where it was thrown, out of everyone's way.
Object* Fireball(Vec2 at) {
  Object* o =
      engine::Instantiate(engine::Templates::Get("Projectile_Missile"), Vec3{at.x, at.y, 0});
  auto* p = o->GetComponent<Whirlboom::Projectile>();
  p->range = 100;
  p->startingDirection = {1, 0};
  p->Fire();
  return o;
}

TEST(ArenaFairness, FireballsAreShotDownAndBlownUpButNeverCountedAsGoblins) {
  ArenaWithoutEnemies arena;
  Whirlboom::EnemySpawner* spawner = arena.spawner;
  const int limit = spawner->activeSettings().maxEnemiesAtOnce;
  ASSERT_LE(limit, 3) << "as many fireballs in the air as goblins at once";
  std::vector<engine::Ref<Object>> fireballs;
  for (int i = 0; i < 3; ++i)
    fireballs.emplace_back(Fireball({-4.0f + 4.0f * static_cast<float>(i), -10}));
  auto goblins = [&] {
    std::vector<Whirlboom::LivingBeing*> live;
    for (Object* o : arena.world.FindAllWithTag(spawner->enemyTag))
      if (auto* lb = o->GetComponent<Whirlboom::LivingBeing>();
          lb && lb->IsAlive() && o->GetComponent<_local::Scripts::EnemyAI>())
        live.push_back(lb);
    return live;
  };
  // The spawner fills the wave and, when a goblin falls, replaces him at a later recount, with
  // every fireball still in the air.
  spawner->SetEnabled(true);
  RunFrames(arena.world, 60);
  ASSERT_EQ(goblins().size(), static_cast<std::size_t>(limit));
  goblins().front()->TakeDamage(100);
  RunFrames(arena.world, 60);
  EXPECT_EQ(goblins().size(), static_cast<std::size_t>(limit)) << "a fireball took his place";
  EXPECT_EQ(spawner->enemiesOnScreen(), limit);
  for (const auto& f : fireballs) ASSERT_TRUE(f);
  spawner->SetEnabled(false);
  for (Object* o : arena.world.FindAllWithTag(spawner->enemyTag)) engine::Destroy(o);

  // The shotgun's pellets bring one down from close by...
  const Vec2 target = fireballs[1]->transform.Position().xy(), from = target + Vec2{0, 1};
  arena.hero->transform.SetPosition({from.x, from.y, 0});
  arena.body->SetVelocity({0, 0});
  arena.hero->transform.SetRotation(-90);
  arena.controller->Fire();
  RunFrames(arena.world, 30);
  EXPECT_FALSE(fireballs[1]) << "the shot passed through the fireball";
  // ...and a bomb's blast the one at the end of the row.
  ASSERT_TRUE(fireballs.back());
  const Vec2 last = fireballs.back()->transform.Position().xy();
  engine::Instantiate(engine::Templates::Get("Explosion_Bomb"), Vec3{last.x + 1, last.y, 0});
  RunFrames(arena.world, 30);
  EXPECT_FALSE(fireballs.back());
  EXPECT_TRUE(fireballs.front()) << "out of the pellets' and the blast's reach";
}

}  // namespace
