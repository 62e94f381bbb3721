// A dynamic_cast for the engine's own families (components, services) that compares type
// ids instead of walking type names: where a T sits inside an object depends only on the
// object's dynamic type, so the answer for each dynamic type is worked out once (by
// dynamic_cast) and kept. An exact match costs one comparison. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/type_map.h"

namespace engine {
namespace detail {

// No T inside objects of that type.
inline constexpr std::ptrdiff_t kNoSuchBase = PTRDIFF_MIN;

// Where T sits inside each dynamic type seen so far, for one pair (T, From). The map starts
// in static storage (room for 128 types), so a first cast in the middle of play allocates
// nothing.
template <class T, class From>
class CastCache {
 public:
  static T* Cast(From* p) {
    const std::type_info* type = &typeid(*p);
    if (const std::ptrdiff_t* offset = offsets_.Find(type)) return Apply(p, *offset);
    T* t = dynamic_cast<T*>(p);
    offsets_.Insert(type, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p)
                            : kNoSuchBase);
    return t;
  }

 private:
  static T* Apply(From* p, std::ptrdiff_t offset) {
    if (offset == kNoSuchBase) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + offset);
  }

  // Half full at 128 types; the game has about 100.
#if defined(__EMSCRIPTEN__)
  // The browser toolchain's library has no constant-initialised vector: made at start-up.
  static inline TypeMap<std::ptrdiff_t, 256> offsets_;
#else
  static constinit inline TypeMap<std::ptrdiff_t, 256> offsets_;
#endif
};

}  // namespace detail

// dynamic_cast<T*>(p) for polymorphic p; null stays null.
template <class T, class From>
T* TypeCast(From* p) {
  static_assert(std::is_polymorphic_v<From>);
  if (!p) return nullptr;
  using Plain = std::remove_const_t<From>;
  using Target = std::remove_const_t<T>;
  if constexpr (std::is_base_of_v<Plain, Target> && !std::is_same_v<Plain, Target>) {
    // A downcast: the exact type needs no table (addresses: comparing type_info objects may
    // compare their names).
    if (&typeid(*p) == &typeid(Target)) return static_cast<T*>(p);
  } else if constexpr (std::is_base_of_v<Target, Plain>) {
    return p;  // an upcast
  }
  return detail::CastCache<Target, Plain>::Cast(const_cast<Plain*>(p));
}

}  // namespace engine
