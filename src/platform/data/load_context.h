// Where the loader is while it reads a scene or template file, so that every problem names
// the file, the object path, the component and the field; the objects of the file by path;
// and the map from a template's objects to those of its copy.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/data_error.h"

namespace engine {

class Object;
class Component;

class LoadContext {
 public:
  std::string file;
  std::string objectPath;
  std::string componentType;
  std::string field;

  [[noreturn]] void Fail(std::string_view problem) const;
  std::string Where() const;
  // Runs fn after every object of the file exists, with this location for its errors.
  void Defer(std::function<void()> fn);
  void RunDeferred();
  // The object at a path of this file ("Hero/Shotgun"); fails when absent or ambiguous.
  Object* ResolveObject(std::string_view path) const;
  void RegisterPath(const std::string& path, Object* o);

 private:
  struct Fixup {
    std::string objectPath, componentType, field;
    std::function<void()> fn;
  };
  std::vector<Fixup> fixups_;
  std::unordered_map<std::string, Object*> paths_;
  std::unordered_map<std::string, int> duplicates_;
};

// Maps the objects and components of a template to those of its copy. Templates are small,
// so flat lists serve; a table that is cleared and used again allocates nothing.
class RemapTable {
 public:
  void AddObject(const Object* from, Object* to) { objects_.emplace_back(from, to); }
  void AddComponent(const Component* from, Component* to) { components_.emplace_back(from, to); }
  Object* MapObject(const Object* from) const {
    for (const auto& [f, t] : objects_)
      if (f == from) return t;
    return nullptr;
  }
  Component* MapComponent(const Component* from) const {
    for (const auto& [f, t] : components_)
      if (f == from) return t;
    return nullptr;
  }
  void Clear() {
    objects_.clear();
    components_.clear();
  }
  void Reserve(std::size_t objects, std::size_t components) {
    objects_.reserve(objects);
    components_.reserve(components);
  }

 private:
  std::vector<std::pair<const Object*, Object*>> objects_;
  std::vector<std::pair<const Component*, Component*>> components_;
};

}  // namespace engine
