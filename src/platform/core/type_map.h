// A small map from a dynamic type to a value: open addressing on the type_info's address,
// kept at most half full. Types are few (about a hundred in the game) and never leave, so
// there is no removal. With kInline slots the room starts in the map itself (a static map is
// then ready before any constructor runs, and a first insert allocates nothing); otherwise it
// is made by the constructor. Not for threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace engine {

template <class V, std::size_t kInline = 0>
class TypeMap {
  static_assert((kInline & (kInline - 1)) == 0, "the inline room is a power of two");

 public:
  constexpr TypeMap() : slots_(kInline ? inline_.data() : nullptr), size_(kInline) {}
  // Room for `slots` (rounded up to a power of two) from the start.
  explicit TypeMap(std::size_t slots) : TypeMap() {
    std::size_t n = kInline ? kInline : 16;
    while (n < slots) n *= 2;
    if (n > size_) Regrow(n);
  }
  TypeMap(const TypeMap&) = delete;
  TypeMap& operator=(const TypeMap&) = delete;

  // The value kept for the type, or null. Do not store the pointer past an Insert.
  const V* Find(const std::type_info* type) const {
    if (size_ == 0) return nullptr;
    const std::size_t mask = size_ - 1;
    for (std::size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
      if (slots_[i].type == type) return &slots_[i].value;
      if (!slots_[i].type) return nullptr;
    }
  }
  // Keeps a value for a type that has none yet.
  void Insert(const std::type_info* type, V value) {
    if (2 * (count_ + 1) > size_) Regrow(size_ ? size_ * 2 : 16);
    Place(type, value);
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    V value{};
  };

  static std::size_t Hash(const std::type_info* t) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9E3779B1u);
  }
  void Place(const std::type_info* type, V value) {
    const std::size_t mask = size_ - 1;
    std::size_t i = Hash(type) & mask;
    while (slots_[i].type) i = (i + 1) & mask;
    slots_[i] = Slot{type, value};
    ++count_;
  }
  void Regrow(std::size_t slots) {
    const Slot* old = slots_;
    const std::size_t oldSize = size_;
    std::unique_ptr<Slot[]> oldRoom = std::move(grown_);  // freed once all are placed again
    grown_.reset(new Slot[slots]());
    slots_ = grown_.get();
    size_ = slots;
    count_ = 0;
    for (std::size_t i = 0; i < oldSize; ++i)
      if (old[i].type) Place(old[i].type, old[i].value);
  }

  std::array<Slot, kInline> inline_{};
  // Not a vector: the browser build's library cannot make one in a constant initializer.
  std::unique_ptr<Slot[]> grown_;
  Slot* slots_;
  std::size_t size_;
  std::size_t count_ = 0;
};

}  // namespace engine
