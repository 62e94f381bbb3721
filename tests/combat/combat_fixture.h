// Small arenas built in code for the combat tests.
#pragma once

#include <memory>
#include <vector>

#include "combat/enemy_ai.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/weapon.h"
#include "platform/data/loader.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "test_support.h"

namespace combat_test {

// Tests fill this by position, as in {2, 2, 2, 0, false}, so reordering the fields would silently
// change what those calls mean.
struct BeingStats {
  unsigned startingHealth = 2, defaultRevivalHealth = 1, maxHealth = 3;
  float hurtWindow = 0;
  bool setInactiveOnDeath = true;
};

// Creates the object and returns a plain pointer to the component. The stats are written before
// AddComponent takes ownership, so no callback of the attached component can see half-filled
// values.
inline Whirlboom::LivingBeing* MakeBeing(engine::World& w, const char* name, BeingStats stats = {},
                                         const char* tag = "Enemy") {
  auto* o = w.CreateObject(name);
  o->SetTag(tag);
  auto owned = std::make_unique<Whirlboom::LivingBeing>();
  owned->startingHealth = stats.startingHealth;
  owned->defaultRevivalHealth = stats.defaultRevivalHealth;
  owned->maxHealth = stats.maxHealth;
  owned->invincibleAfterHurtTime = stats.hurtWindow;
  owned->setInactiveOnDeath = stats.setInactiveOnDeath;
  return static_cast<Whirlboom::LivingBeing*>(o->AddComponent(std::move(owned)));
}

// A dynamic body with a circle collider and no gravity, at a position.
inline engine::Rigidbody2D* AddBody(engine::Object* o, float radius, bool trigger = false) {
  // The body is what callers get back. The collider is reached through GetComponent, as the enemy
  // tests do.
  auto* rb = o->AddComponent<engine::Rigidbody2D>();
  auto c = std::make_unique<engine::CircleCollider2D>();
  c->radius = radius;
  c->isTrigger = trigger;
  o->AddComponent(std::move(c));
  return rb;
}

// The wall is centred on the position it is given and its body is made static before it joins the
// object, so it is never attached as a moving one.
inline engine::Object* MakeWall(engine::World& w, engine::Vec2 at, engine::Vec2 size) {
  auto* o = w.CreateObject("Wall");
  o->SetTag("Wall");
  o->transform.SetPosition({at.x, at.y, 0});
  auto rb = std::make_unique<engine::Rigidbody2D>();
  rb->bodyType = engine::BodyType::Static;
  o->AddComponent(std::move(rb));
  auto box = std::make_unique<engine::BoxCollider2D>();
  box->size = size;
  o->AddComponent(std::move(box));
  return o;
}

// Tests name just the fields they care about, as in {.range = 3, .ammo = 100}. Designated
// initialisers must follow the declaration order, so moving a field can break those calls.
struct WeaponStats {
  float range = 5, delay = 0.3f, speed = 10, spread = 0;
  int perShot = 1, pierce = 0, damage = 1, ammo = 100;
};

// Puts the weapon on an object of its own, a child of the owner, or without a parent when owner is
// null. An enemy does not use it until the test also sets EnemyAI's weapon.
inline Weapon* MakeWeapon(engine::World& w, engine::Object* owner, WeaponStats s) {
  auto owned = std::make_unique<Weapon>();
  owned->range = s.range;
  owned->delayBetweenShotsSeconds = s.delay;
  owned->projectileSpeed = s.speed;
  owned->spreadRangeDegrees = s.spread;
  owned->projectilesPerShot = s.perShot;
  owned->pierceThroughTimes = s.pierce;
  owned->damage = s.damage;
  owned->defaultAmmoAmount = s.ammo;
  // Templates::Get runs here, so the template must be available before a weapon is made. Fixtures
  // therefore declare assets ahead of the hero. Tests that want missiles replace this reference
  // afterwards.
  owned->projectilePrefab = engine::TemplateRef(&engine::Templates::Get("TestPellet"));
  auto* weaponObject = w.CreateObject("Weapon", owner ? &owner->transform : nullptr);
  return static_cast<Weapon*>(weaponObject->AddComponent(std::move(owned)));
}

// Plain pointers into one world, which owns what they point to. They must not be used once that
// world is gone.
struct Hero {
  engine::Object* object;
  PlayerController* controller;
  Whirlboom::LivingBeing* being;
  Weapon* weapon;
  engine::Rigidbody2D* body;
};

// Builds in order of need: the being creates the object, the body and weapon attach to it, and the
// controller comes last because it refers to the weapon. Both currentWeapon and the shotgun entry
// name the same weapon, so the choice made at wake still ends at h.weapon.
inline Hero MakeHero(engine::World& w, WeaponStats weapon = {}, BeingStats being = {2, 1, 2}) {
  Hero h;
  h.being = MakeBeing(w, "Hero", being, "Player");
  h.object = &h.being->object();
  h.body = AddBody(h.object, 0.45f);
  h.weapon = MakeWeapon(w, h.object, weapon);
  auto pc = std::make_unique<PlayerController>();
  pc->currentWeapon = engine::Ref<Weapon>(h.weapon);
  // The hero takes the stored choice at wake, and a fresh store chooses the shotgun.
  pc->weaponTypesMap.push_back(
      {Whirlboom::Storage::PlayerWeapons::Shotgun, engine::Ref<Weapon>(h.weapon), "shotgun"});
  h.controller = static_cast<PlayerController*>(h.object->AddComponent(std::move(pc)));
  return h;
}

// A hero who neither spins nor reacts to the pointer: a still target.
inline Hero MakeStillHero(engine::World& w, BeingStats being = {2, 1, 2}) {
  Hero h = MakeHero(w, {}, being);
  // Just the controller is switched off. The body stays dynamic, so blows can still push this
  // hero.
  h.controller->SetEnabled(false);
  return h;
}

// Presses and releases of the pointer at given frames.
inline void Script(engine::World& w, std::vector<std::pair<long long, bool>> pressRelease) {
  // Frames count from 1, the first frame run. A pair {5, true} becomes a press at frame 5 and {20,
  // false} a release at frame 20.
  std::vector<engine::ScriptEvent> events;
  for (auto [frame, press] : pressRelease) {
    engine::ScriptEvent e;
    e.frame = frame;
    e.kind = press ? engine::ScriptEvent::Kind::Press : engine::ScriptEvent::Kind::Release;
    events.push_back(e);
  }
  w.AddService(std::make_unique<engine::ScriptedInput>(std::move(events)));
}

inline int CountTagged(engine::World& w, const char* tag) {
  return static_cast<int>(w.FindAllWithTag(tag).size());
}

// Objects marked destroyed can still be in the list, so they are skipped. Inactive ones are
// counted.
inline int CountNamed(engine::World& w, const char* name) {
  int n = 0;
  for (const auto& o : w.Objects())
    if (!o->IsDestroyed() && o->Name() == name) ++n;
  return n;
}

}  // namespace combat_test
