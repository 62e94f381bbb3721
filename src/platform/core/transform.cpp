/*
 * Stores local values only and derives world values by walking up the parents. Position and
 * TransformPoint call each other one level higher until a transform without a parent ends the
 * climb. The world setters do the reverse, turning a world value into a local one through the
 * parent, and raise the version.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/object.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before relinking, since these values depend on the old parent chain.
  Vec3 worldPos = Position();
  float worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 2 under a parent of scale 4 becomes local 0.5. A parent scale of 0 can't be
    // divided out, so that axis takes the world value.
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  ++version_;
  object_->HierarchyChanged();
}

// An empty path returns this transform. At each level the first child of that name is taken, with
// no return to a later namesake if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->object_->Name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 s = LossyScale();
  // Scale comes before rotation; InverseTransformPoint undoes them in the opposite order.
  Vec2 xy = Rotate({local.x * s.x, local.y * s.y}, Rotation());
  Vec3 p = Position();
  return {p.x + xy.x, p.y + xy.y, p.z + local.z * s.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = Position();
  Vec3 s = LossyScale();
  Vec2 xy = Rotate({world.x - p.x, world.y - p.y}, -Rotation());
  // An axis scaled to 0 has no inverse and yields 0.
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(xy.x, s.x), div(xy.y, s.y), div(world.z - p.z, s.z)};
}

Vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  ++version_;
}

float Transform::Rotation() const {
  float r = localEuler_.z;
  // Angles are summed without wrapping, so 270 under 180 reads 450.
  for (Transform* t = parent_; t; t = t->parent_) r += t->localEuler_.z;
  return r;
}

void Transform::SetRotation(float degrees) {
  float parentRot = parent_ ? parent_->Rotation() : 0.0f;
  localEuler_.z = degrees - parentRot;
  ++version_;
}

Vec3 Transform::EulerAngles() const {
  return {localEuler_.x, localEuler_.y, Rotation()};
}

void Transform::SetEulerAngles(Vec3 e) {
  localEuler_.x = e.x;
  localEuler_.y = e.y;
  SetRotation(e.z);
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (Transform* t = parent_; t; t = t->parent_) {
    s.x *= t->localScale_.x;
    s.y *= t->localScale_.y;
    s.z *= t->localScale_.z;
  }
  return s;
}

}  // namespace engine
