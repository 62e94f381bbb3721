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
#include "platform/core/type_cast.h"
#include "platform/core/value.h"

namespace engine {

class Component;
class World;

// An object's name. Names are kept once each and shared: the copies of a template hold one
// text between them, and making a copy allocates nothing for its name. A name no object uses
// any more is dropped.
class ObjectName {
 public:
  explicit ObjectName(std::string_view text);
  ObjectName(const ObjectName& other);
  ObjectName& operator=(const ObjectName& other);
  ~ObjectName();
  const std::string& Text() const;
  struct Entry;

 private:
  Entry* entry_;
};

class Object {
 public:
  explicit Object(std::string_view name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects come from a pool, like components.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  Handle handle() const { return handle_; }

  const std::string& Name() const { return name_.Text(); }
  void SetName(std::string_view name) { name_ = ObjectName(name); }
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

  // The first component that is a T (compares type ids; see type_cast.h).
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = TypeCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = TypeCast<T>(c.get())) out.push_back(t);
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
  const PoolVector<std::unique_ptr<Component>>& Components() const { return components_; }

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
  ObjectName name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // maintained by the world
  bool destroyed_ = false;
  bool survivesLoad_ = false;
  bool adopting_ = false;  // in a tree the world is taking in
  World* world_ = nullptr;
  PoolVector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
