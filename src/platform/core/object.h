// A scene object: name, tag, active flag, transform and components. A scene (or a template)
// owns its objects; an object owns its components. Use Ref<Object> for anything kept
// beyond one call.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace engine {

class Component;
class World;

class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle handle() const { return handle_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  // True when this object and all its parents are active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Marked for destruction (it is freed at the end of the frame).
  bool IsDestroyed() const { return destroyed_; }
  // The world this object lives in; null for template prototypes and objects being built.
  World* GetWorld() const { return world_; }
  // "Parent/Child" from the root.
  std::string Path() const;

  Transform transform{this};

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object, then its descendants depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.Children()) {
      Object& o = child->object();
      if (!includeInactive && !o.ActiveSelf()) continue;
      if (auto* t = o.GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o;
         o = o->transform.Parent() ? &o->transform.Parent()->object() : nullptr)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  // Takes ownership; on a live, active object the component wakes (and enables) at once.
  Component* AddComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls the operation `name` with one argument on every component of this object that
  // offers it; logs an error when none does. Exceptions propagate to the caller.
  void SendMessage(std::string_view name, const Value& arg);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class ObjectCloner;
  void HierarchyChanged();

  Handle handle_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // maintained by the world
  bool destroyed_ = false;
  bool survivesLoad_ = false;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
