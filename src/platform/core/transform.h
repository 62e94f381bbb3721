// Placement of an object: local position, Euler angles (only z matters in 2D, x and y are
// kept for callers that read them back) and scale relative to the parent. World values are
// computed through the parent chain on each read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/pool.h"

namespace engine {

class Object;

class Transform {
 public:
  explicit Transform(Object* owner) : object_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return *object_; }

  Transform* Parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept, else the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t ChildCount() const { return children_.size(); }
  Transform* Child(std::size_t i) const { return children_[i]; }
  const PoolVector<Transform*>& Children() const { return children_; }
  // A descendant by a path of names, "Weapon/Muzzle"; null when absent.
  Transform* Find(std::string_view path) const;

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++version_;
  }
  // World rotation about z in degrees.
  float Rotation() const;
  void SetRotation(float degrees);
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 e);
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    ++version_;
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++version_;
  }
  Vec3 LossyScale() const;
  // Facing direction: the local x axis in world space.
  Vec2 Right() const { return DirectionOf(Rotation()); }
  Vec2 Up() const { return DirectionOf(Rotation() + 90.0f); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Changes whenever this transform's own local values change (physics uses it to notice
  // positions set by code).
  std::uint32_t Version() const { return version_; }

 private:
  friend class World;
  friend class Object;
  Object* object_;
  Transform* parent_ = nullptr;
  PoolVector<Transform*> children_;
  Vec3 localPosition_;
  Vec3 localEuler_;
  Vec3 localScale_{1, 1, 1};
  std::uint32_t version_ = 0;
};

}  // namespace engine
