// Assets made from their files on first use and kept by name until Clear (tests, changed
// asset roots), so every user of a name shares one copy. The pointers stay valid until the
// asset is removed or the cache cleared. Main thread only, like the rest of the engine.
//
//   const PixelFont& Fonts::Get(std::string_view name) {
//     return *Cache().GetOrMake(name, [&] { return ReadFontFile(name); });
//   }
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

template <class T>
class FileCache {
 public:
  // The asset kept under `name`, or null.
  T* Find(std::string_view name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
  }
  // The asset under `name`, made by `make()` on first use. `make` returns the asset, or null
  // when there is none by that name; nothing is kept then, nor when it throws, so a later
  // call tries again.
  template <class Make>
  T* GetOrMake(std::string_view name, Make&& make) {
    if (T* found = Find(name)) return found;
    std::unique_ptr<T> made = std::forward<Make>(make)();
    if (!made) return nullptr;
    return Add(std::string(name), std::move(made));
  }
  // Keeps `asset` under `name` and returns it; a name already taken keeps its asset (returned)
  // and the newcomer is dropped.
  T* Add(std::string name, std::unique_ptr<T> asset) {
    auto [it, added] = items_.emplace(std::move(name), std::move(asset));
    return it->second.get();
  }
  void Remove(std::string_view name) {
    if (auto it = items_.find(name); it != items_.end()) items_.erase(it);
  }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }

  // Every kept asset in name order, as (name, asset) pairs.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::map<std::string, std::unique_ptr<T>, std::less<>> items_;
};

}  // namespace engine
