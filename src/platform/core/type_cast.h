// A dynamic_cast for the engine's own families (components, services) that compares type
// ids instead of walking type names: where a T sits inside an object depends only on the
// object's dynamic type, so the answer for each dynamic type is worked out once (by
// dynamic_cast) and kept. An exact match costs one comparison. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {
namespace detail {

// No T inside objects of that type.
inline constexpr std::ptrdiff_t kNoSuchBase = PTRDIFF_MIN;

struct CastEntry {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = kNoSuchBase;
};

// Open addressing over the dynamic types seen so far, for one pair (T, From). The table
// starts in static storage (room for 128 types), so a first cast in the middle of play
// allocates nothing.
template <class T, class From>
class CastCache {
 public:
  static T* Cast(From* p) {
    const std::type_info* type = &typeid(*p);
    const std::size_t mask = size_ - 1;
    for (std::size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
      const CastEntry& e = slots_[i];
      if (e.type == type) return Apply(p, e.offset);
      if (!e.type) break;
    }
    T* t = dynamic_cast<T*>(p);
    Insert({type,
            t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p) : kNoSuchBase});
    return t;
  }

 private:
  static constexpr std::size_t kInline = 256;  // half full at 128 types; the game has about 100

  static std::size_t Hash(const std::type_info* t) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9E3779B1u);
  }
  static T* Apply(From* p, std::ptrdiff_t offset) {
    if (offset == kNoSuchBase) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + offset);
  }
  static void Place(CastEntry entry) {
    const std::size_t mask = size_ - 1;
    std::size_t i = Hash(entry.type) & mask;
    while (slots_[i].type) i = (i + 1) & mask;
    slots_[i] = entry;
    ++count_;
  }
  static void Insert(CastEntry entry) {
    if (2 * (count_ + 1) > size_) {
      std::vector<CastEntry> old(slots_, slots_ + size_);
      grown_.assign(size_ * 2, CastEntry{});
      slots_ = grown_.data();
      size_ = grown_.size();
      count_ = 0;
      for (const CastEntry& e : old)
        if (e.type) Place(e);
    }
    Place(entry);
  }

  static inline CastEntry inline_[kInline] = {};
  static inline std::vector<CastEntry> grown_;
  static inline CastEntry* slots_ = inline_;
  static inline std::size_t size_ = kInline;
  static inline std::size_t count_ = 0;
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
