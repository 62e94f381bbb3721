/*
 * Sorts components into one bucket per dynamic type and notes in each component its bucket and
 * slot, so that Remove clears the slot without a search. Buckets are only ever appended, so the
 * indices held by components and by Matches stay valid.
 */
#include "platform/core/component_index.h"

namespace engine {

ComponentIndex::ComponentIndex() : bucketOf_(512) {
  // Room for every type a game has, so that play does not grow them from scratch.
  buckets_.reserve(128);
  matches_.reserve(64);
}

void ComponentIndex::Add(Component* c) {
  if (c->inBucket_) return;
  const std::type_info* type = &typeid(*c);
  std::uint32_t index;
  if (const std::uint32_t* found = bucketOf_.Find(type)) {
    index = *found;
  } else {
    index = static_cast<std::uint32_t>(buckets_.size());
    buckets_.push_back(TypeBucket{type, {}, false});
    buckets_.back().items.reserve(64);
    if (const TypeInfo* info = Reflection::TypeOf(typeid(*c)))
      info->ForEachField([&](const FieldInfo& f) {
        if (f.required) buckets_.back().required.push_back(&f);
      });
    bucketOf_.Insert(type, index);
  }
  // Taken only after the push_back above, which can move the buckets.
  TypeBucket& b = buckets_[index];
  c->bucket_ = index;
  c->bucketSlot_ = static_cast<std::uint32_t>(b.items.size());
  c->inBucket_ = true;
  b.items.push_back(c);
}

void ComponentIndex::Remove(Component* c) {
  if (!c->inBucket_) return;
  TypeBucket& b = buckets_[c->bucket_];
  b.items[c->bucketSlot_] = nullptr;
  b.holes = true;
  c->inBucket_ = false;
}

// Closing [A, null, C] to [A, C] moves C from slot 2 to 1, so the slots are numbered again; with a
// stale slot, Remove would clear the wrong entry.
void ComponentIndex::Compact() {
  for (TypeBucket& b : buckets_) {
    if (!b.holes) continue;
    b.holes = false;
    std::erase(b.items, nullptr);
    for (std::size_t i = 0; i < b.items.size(); ++i)
      b.items[i]->bucketSlot_ = static_cast<std::uint32_t>(i);
  }
}

// Null also comes back for a component outside the index, not only when every required reference
// is set.
const FieldInfo* ComponentIndex::MissingRequiredField(const Component* c) const {
  if (!c->inBucket_) return nullptr;
  for (const FieldInfo* f : buckets_[c->bucket_].required)
    if (!f->isSet(*c)) return f;
  return nullptr;
}

ComponentIndex::Matches& ComponentIndex::MatchesOf(const std::type_info& type) {
  auto [it, added] = matches_.try_emplace(&type);
  if (added) {
    // Room for every type of a game, so that a type first met in play grows nothing.
    it->second.yes.reserve(32);
    it->second.unknown.reserve(256);
  }
  return it->second;
}

}  // namespace engine
