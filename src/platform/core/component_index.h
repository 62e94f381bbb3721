// Every component of a world grouped by its dynamic type, in creation order within a type,
// so that finding every T costs the matches, not a walk over every object. A freed component
// leaves a hole in its group until the end of the frame's destruction closes the holes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/pool.h"
#include "platform/core/reflection.h"
#include "platform/core/type_cast.h"
#include "platform/core/type_map.h"

namespace engine {

class ComponentIndex {
 public:
  ComponentIndex();
  ComponentIndex(const ComponentIndex&) = delete;
  ComponentIndex& operator=(const ComponentIndex&) = delete;

  void Add(Component* c);
  // Leaves a hole until Compact.
  void Remove(Component* c);
  void Compact();
  // The first required reference (see FieldInfo) that the component leaves empty, or null.
  const FieldInfo* MissingRequiredField(const Component* c) const;

  // Every component that is a T and not destroyed, grouped by dynamic type, into a list the
  // caller keeps (cleared first).
  template <class T>
  void Find(std::vector<T*>* out) {
    out->clear();
    Matches& m = MatchesOf(typeid(T));
    if (m.examined < buckets_.size() || !m.unknown.empty()) {
      // Which types are a T is found once, with a component of the type at hand.
      auto classify = [&](std::uint32_t i) {
        for (Component* c : buckets_[i].items)
          if (c) {
            if (TypeCast<T>(c)) m.yes.push_back(i);
            return true;
          }
        return false;
      };
      std::erase_if(m.unknown, classify);
      for (; m.examined < buckets_.size(); ++m.examined) {
        const auto i = static_cast<std::uint32_t>(m.examined);
        if (!classify(i)) m.unknown.push_back(i);
      }
      std::sort(m.yes.begin(), m.yes.end());
    }
    for (std::uint32_t i : m.yes)
      for (Component* c : buckets_[i].items)
        if (c && !c->IsDestroyed()) out->push_back(TypeCast<T>(c));
  }

 private:
  struct TypeBucket {
    const std::type_info* type = nullptr;
    PoolVector<Component*> items;
    bool holes = false;
    std::vector<const FieldInfo*> required;  // its type's required references
  };
  // Per queried type: the buckets whose type is one, and those not yet known (empty when
  // looked at).
  struct Matches {
    std::size_t examined = 0;
    PoolVector<std::uint32_t> yes, unknown;  // pooled: a type first looked for in play
  };
  Matches& MatchesOf(const std::type_info& type);

  std::vector<TypeBucket> buckets_;
  TypeMap<std::uint32_t> bucketOf_;  // dynamic type -> its bucket
  std::unordered_map<const std::type_info*, Matches, std::hash<const std::type_info*>,
                     std::equal_to<>,
                     PoolAllocator<std::pair<const std::type_info* const, Matches>>>
      matches_;
};

}  // namespace engine
