#include "platform/core/handle.h"

namespace engine {

// Both tables are never freed: objects kept by other statics (cached templates, made before
// the first handle was taken) release their handles during the static destruction at exit,
// after a table of static storage would already be gone.
std::vector<HandleTable::Slot>& HandleTable::Slots() {
  static auto* slots = [] {
    auto* s = new std::vector<Slot>(1);  // slot 0 stays null
    s->reserve(8192);                    // a busy arena's worth: play does not grow it
    return s;
  }();
  return *slots;
}

std::vector<std::uint32_t>& HandleTable::FreeList() {
  static auto* list = [] {
    auto* l = new std::vector<std::uint32_t>();
    l->reserve(8192);
    return l;
  }();
  return *list;
}

Handle HandleTable::Acquire(void* target, Kind kind) {
  auto& slots = Slots();
  auto& free = FreeList();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].target = target;
  slots[index].kind = kind;
  return Handle{index, slots[index].generation};
}

void HandleTable::Release(Handle h) {
  auto& slots = Slots();
  if (h.index == 0 || h.index >= slots.size()) return;
  Slot& s = slots[h.index];
  if (s.generation != h.generation) return;
  s.target = nullptr;
  s.kind = Kind::None;
  if (++s.generation == 0) s.generation = 1;
  FreeList().push_back(h.index);
}

}  // namespace engine
