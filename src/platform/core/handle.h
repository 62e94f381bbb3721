// Weak, generation-checked references. Every object and component owns a slot in one
// process-wide table; freeing it bumps the slot's generation, so a Ref taken earlier reads
// as null from then on instead of dangling. Raw pointers are for the length of a call only.
// A slot knows whether it holds an object or a component, and a Ref made from a bare handle
// checks the component's type: a handle of another kind or type reads as null (and stops a
// debug build), never as a wrongly cast pointer.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Component;

struct Handle {
  std::uint32_t index = 0;  // 0 is the null slot
  std::uint32_t generation = 0;
  constexpr bool operator==(const Handle&) const = default;
  constexpr explicit operator bool() const { return index != 0; }
};

class HandleTable {
 public:
  static Handle Acquire(Object* target) { return Acquire(target, Kind::Object); }
  static Handle Acquire(Component* target) { return Acquire(target, Kind::Component); }
  static void Release(Handle h);
  // Null when the handle is stale or holds the other kind.
  static Object* ResolveObject(Handle h) { return static_cast<Object*>(Resolve(h, Kind::Object)); }
  static Component* ResolveComponent(Handle h) {
    return static_cast<Component*>(Resolve(h, Kind::Component));
  }

 private:
  enum class Kind : std::uint8_t { None, Object, Component };
  struct Slot {
    void* target = nullptr;
    std::uint32_t generation = 1;
    Kind kind = Kind::None;
  };
  static Handle Acquire(void* target, Kind kind);
  static void* Resolve(Handle h, Kind kind) {
    auto& slots = Slots();
    if (h.index == 0 || h.index >= slots.size()) return nullptr;
    const Slot& s = slots[h.index];
    return s.generation == h.generation && s.kind == kind ? s.target : nullptr;
  }
  static std::vector<Slot>& Slots();
  static std::vector<std::uint32_t>& FreeList();
};

// A weak reference to an Object or to a component of type T.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : handle_(p ? HandleOf(p) : Handle{}) {}
  template <class U>
  requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
      : Ref(other.get()) {}

  T* get() const {
    if constexpr (std::is_same_v<T, Object>) {
      return HandleTable::ResolveObject(handle_);
    } else {
      return static_cast<T*>(HandleTable::ResolveComponent(handle_));
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  Handle handle() const { return handle_; }
  // The target of a bare handle (kept outside the engine, e.g. in physics user data) when it
  // is a T; null otherwise. The type is checked here once: a handle never changes target.
  static Ref FromHandle(Handle h) {
    Ref r;
    if constexpr (std::is_same_v<T, Object>) {
      if (HandleTable::ResolveObject(h)) r.handle_ = h;
    } else {
      if (IsA(HandleTable::ResolveComponent(h))) r.handle_ = h;
    }
    assert((r.handle_ == h || !IsLive(h)) && "Ref::FromHandle: the handle holds another type");
    return r;
  }

 private:
  template <class U>
  static Handle HandleOf(U* p) {
    return p->handle();
  }
  // T may be incomplete where Ref<T> is only held, so these wait for a call.
  template <class C>
  static bool IsA(C* c) {
    return dynamic_cast<T*>(c) != nullptr;
  }
  static bool IsLive(Handle h) {
    return HandleTable::ResolveObject(h) || HandleTable::ResolveComponent(h);
  }
  Handle handle_;
};

}  // namespace engine
