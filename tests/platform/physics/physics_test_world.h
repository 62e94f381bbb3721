// A small world for physics tests: bodies and triggers built in code, frames of 1/60 s, and a
// component that records the trigger contacts its object receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace physics_test {

using engine::BodyType;
using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Object;
using engine::Rigidbody2D;
using engine::Vec2;
using engine::Vec3;

class TriggerRecorder : public engine::Component {
 public:
  std::vector<std::string> hits;  // names of the other colliders' objects, in order
  std::function<void(Collider2D&)> onHit;

 protected:
  void OnTriggerContact(Collider2D& other) override {
    hits.push_back(other.object().Name());
    if (onHit) onHit(other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  engine::World world;

  engine::PhysicsSystem& physics() { return world.GetService<engine::PhysicsSystem>(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0f / 60.0f);
  }

  // An object built outside the world and adopted, as scenes and template copies are.
  Object* Spawn(const std::string& name, Vec2 position, const std::function<void(Object&)>& setup) {
    engine::ObjectTree tree;
    tree.objects.push_back(std::make_unique<Object>(name));
    Object* o = tree.objects.back().get();
    o->transform.SetPosition(Vec3(position));
    setup(*o);
    world.Adopt(std::move(tree));
    return o;
  }

  // A dynamic body with a solid circle and no drag.
  Object* Ball(const std::string& name, Vec2 position, float radius = 0.25f) {
    return Spawn(name, position, [radius](Object& o) {
      o.AddComponent<Rigidbody2D>()->angularDrag = 0;
      o.AddComponent<CircleCollider2D>()->radius = radius;
    });
  }

  // A box trigger without a Rigidbody2D (its own static body) that records what enters it.
  Object* Zone(const std::string& name, Vec2 position, Vec2 size = {2, 2}) {
    return Spawn(name, position, [size](Object& o) {
      auto* box = o.AddComponent<BoxCollider2D>();
      box->size = size;
      box->isTrigger = true;
      o.AddComponent<TriggerRecorder>();
    });
  }

  static std::vector<std::string>& Hits(Object* o) {
    return o->GetComponent<TriggerRecorder>()->hits;
  }
};

}  // namespace physics_test
