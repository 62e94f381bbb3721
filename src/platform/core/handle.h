// Weak, generation-checked references. Every object and component owns a slot in one
// process-wide table; freeing it bumps the slot's generation, so a Ref taken earlier reads
// as null from then on instead of dangling. Raw pointers are for the length of a call only.
#pragma once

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
  static Handle Acquire(void* target);
  static void Release(Handle h);
  static void* Resolve(Handle h) {
    auto& slots = Slots();
    if (h.index == 0 || h.index >= slots.size()) return nullptr;
    const Slot& s = slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
  }

 private:
  struct Slot {
    void* target = nullptr;
    std::uint32_t generation = 1;
  };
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
    void* p = HandleTable::Resolve(handle_);
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, Object>) {
      return static_cast<Object*>(p);
    } else {
      return static_cast<T*>(static_cast<Component*>(p));
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  Handle handle() const { return handle_; }
  static Ref FromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  template <class U>
  static Handle HandleOf(U* p) {
    return p->handle();
  }
  Handle handle_;
};

}  // namespace engine
