/*
 * Puts the current location in front of each error and holds back work that needs all objects of
 * the file. Readers keep the public location fields up to date; Defer saves them with the work,
 * and RunDeferred restores them before running it.
 */
#include "platform/data/load_context.h"

namespace engine {

std::string LoadContext::Where() const {
  std::string s = file;
  if (!objectPath.empty()) s += ": object '" + objectPath + "'";
  if (!componentType.empty()) s += ": component " + componentType;
  if (!field.empty()) s += ": field '" + field + "'";
  return s;
}

void LoadContext::Fail(std::string_view problem) const {
  throw DataError(Where() + ": " + std::string(problem));
}

void LoadContext::Defer(std::function<void()> fn) {
  fixups_.push_back({objectPath, componentType, field, std::move(fn)});
}

void LoadContext::RunDeferred() {
  // Fix-ups may add more (a reference inside a record inside a reference).
  for (std::size_t i = 0; i < fixups_.size(); ++i) {
    objectPath = fixups_[i].objectPath;
    componentType = fixups_[i].componentType;
    field = fixups_[i].field;
    // Moved out before the call, because a Defer inside fn can grow fixups_ and move its elements
    // while fn is still running.
    auto fn = std::move(fixups_[i].fn);
    fn();
  }
  fixups_.clear();
  objectPath.clear();
  componentType.clear();
  field.clear();
}

void LoadContext::RegisterPath(const std::string& path, Object* o) {
  auto [it, inserted] = paths_.emplace(path, o);
  if (!inserted) ++duplicates_[path];
}

Object* LoadContext::ResolveObject(std::string_view path) const {
  std::string key(path);
  auto it = paths_.find(key);
  if (it == paths_.end()) Fail("no object at path '" + key + "' in this file");
  if (duplicates_.count(key)) Fail("the path '" + key + "' names more than one object");
  return it->second;
}

}  // namespace engine
