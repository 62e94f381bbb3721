/*
 * Holds the game's ordered list of layer names and turns a name into its place in that order. The
 * first Game() call builds the shared set from the assets or falls back to the built-in one, and
 * later calls return the same object until Reload drops it. Parsing is strict and throws, while
 * lookups for drawing give an index even for a name that is not listed.
 */
#include "platform/render/sorting_layers.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"

namespace engine {
namespace {

std::vector<std::string> BuiltInLayers() {
  return {"Background", "Floor",       "Decals",  "Default",   "Items",
          "Characters", "Projectiles", "Effects", "Foreground"};
}

// Null means that the layers have not been asked for since the start or the last Reload.
std::unique_ptr<SortingLayers>& GameLayers() {
  static std::unique_ptr<SortingLayers> layers;
  return layers;
}

// std::less<> lets a string_view be looked up without building a string.
std::set<std::string, std::less<>>& WarnedNames() {
  static std::set<std::string, std::less<>> names;
  return names;
}

}  // namespace

SortingLayers::SortingLayers() : SortingLayers(BuiltInLayers()) {}

// The serial comes from a counter that starts at 1, and a copy or assignment carries it along with
// the names, so equal serials mean equal lists. Without a "Default" among the names, the first
// layer stands in for it.
SortingLayers::SortingLayers(std::vector<std::string> names) : names_(std::move(names)) {
  static std::uint32_t next = 0;
  serial_ = ++next;
  int i = IndexOf("Default");
  defaultIndex_ = i >= 0 ? i : 0;
}

namespace {

// Throws DataError naming the file and the problem.
SortingLayers ParseLayers(const Json& j, const std::string& file) {
  if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array())
    throw DataError(file + ": expected {\"layers\": [\"Background\", ...]}");
  // Refusing other keys makes a misspelt one an error instead of a silently ignored setting.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "layers") throw DataError(file + ": unknown key \"" + it.key() + "\"");
  std::vector<std::string> names;
  for (const Json& n : j["layers"]) {
    if (!n.is_string() || n.get<std::string>().empty())
      throw DataError(file + ": layer names must be non-empty texts, got " + n.dump());
    std::string name = n.get<std::string>();
    if (std::find(names.begin(), names.end(), name) != names.end())
      throw DataError(file + ": layer \"" + name + "\" is listed twice");
    names.push_back(std::move(name));
  }
  if (std::find(names.begin(), names.end(), "Default") == names.end())
    throw DataError(file + ": the layers must include \"Default\"");
  return SortingLayers(std::move(names));
}

}  // namespace

SortingLayers SortingLayers::Parse(std::string_view text, const std::string& file) {
  return ParseLayers(ParseDataText(text, file), file);
}

const SortingLayers& SortingLayers::Game() {
  auto& layers = GameLayers();
  if (layers) return *layers;
  // The built-in set is stored before the file is tried, so each way out below has something to
  // return and a bad file is not read again on every call. The assignment happens only once
  // parsing has succeeded.
  layers = std::make_unique<SortingLayers>();
  std::string path;
  try {
    path = Assets::Find("render", "sorting_layers", ".json");
    if (path.empty()) {
      Log::Warning("No render/sorting_layers.json in the assets: using the built-in layers");
      return *layers;
    }
    *layers = ParseLayers(ReadJsonFile(path), path);
  } catch (const std::exception& e) {
    Log::BadData(Format("{0} (using the built-in sorting layers)", e.what()));
  }
  return *layers;
}

// Destroys the set, so a reference obtained from Game() must not be kept across this call.
// Clearing the warned names lets a name that is still unknown be reported again.
void SortingLayers::Reload() {
  GameLayers().reset();
  WarnedNames().clear();
}

int SortingLayers::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

// Exact match first; only a miss touches the warned names, so known layers cost just the search.
int SortingLayers::ResolveForDrawing(std::string_view name) const {
  int i = IndexOf(name);
  if (i >= 0) return i;
  auto& warned = WarnedNames();
  if (warned.find(name) == warned.end()) {
    warned.emplace(name);
    Log::Warning(Format("Unknown sorting layer \"{0}\": drawn in Default", name));
  }
  return defaultIndex_;
}

}  // namespace engine
