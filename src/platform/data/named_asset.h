// Fields that name a file-backed asset, written as its name or null ("sprite":
// "goblin_walk_0"). Specialise NamedAsset beside the asset type, and a `const T*` field reads
// through it (platform/data/field_codec.h):
//
//   template <>
//   struct NamedAsset<Sprite> {
//     static constexpr const char* kExpected = "a sprite name";  // for "expected ... or null"
//     static const Sprite& Get(std::string_view name);           // throws DataError if absent
//   };
#pragma once

namespace engine {

template <class T>
struct NamedAsset;

}  // namespace engine
