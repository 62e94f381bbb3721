/*
 * Reads the named collision layers and turns them into the 16-bit category and mask values the
 * physics filters by. Game parses the asset on first use and keeps the result until Reload;
 * Resolve maps a collider's layer name to an index, which in turn selects the bits. A layer's
 * index is its position in the file's list, so reordering the list changes the bits.
 */
#include "platform/physics/collision_layers.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/core/log.h"
#include "platform/data/assets.h"

namespace engine {
namespace {

std::unique_ptr<CollisionLayers>& GameLayers() {
  static std::unique_ptr<CollisionLayers> layers;
  return layers;
}

// The transparent comparator lets Resolve look up a string_view without building a string.
std::set<std::string, std::less<>>& WarnedNames() {
  static std::set<std::string, std::less<>> names;
  return names;
}

}  // namespace

CollisionLayers::CollisionLayers() : names_{"Default"} {
  // A set bit b in masks_[a] means a meets b, so all ones is "everything meets" and Parse only
  // ever clears bits.
  std::fill(std::begin(masks_), std::end(masks_), std::uint16_t{0xffff});
}

CollisionLayers CollisionLayers::Parse(const Json& j, const std::string& file) {
  // Throws, so the code after each check can rely on it having passed.
  auto fail = [&](const std::string& problem) { throw DataError(file + ": " + problem); };
  if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array())
    fail("expected {\"layers\": [\"Default\", ...], \"ignore\": [[\"A\", \"B\"], ...]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "layers" && it.key() != "ignore") fail("unknown key \"" + it.key() + "\"");
  CollisionLayers out;
  out.names_.clear();
  for (const Json& n : j["layers"]) {
    if (!n.is_string() || n.get<std::string>().empty())
      fail("layer names must be non-empty texts, got " + n.dump());
    std::string name = n.get<std::string>();
    if (std::find(out.names_.begin(), out.names_.end(), name) != out.names_.end())
      fail("layer \"" + name + "\" is listed twice");
    out.names_.push_back(std::move(name));
  }
  // Must come before the masks are touched: it keeps every index inside masks_ and every shift
  // below 16.
  if (out.names_.size() > static_cast<std::size_t>(kMaxLayers))
    fail(Format("{0} layers are listed; at most {1} can be told apart", out.names_.size(),
                kMaxLayers));
  const int defaultIndex = out.IndexOf("Default");
  if (defaultIndex < 0) fail("the layers must include \"Default\"");
  // Set before "ignore" is read, because IndexOf answers an empty name with this index.
  out.defaultIndex_ = defaultIndex;
  if (j.contains("ignore")) {
    if (!j["ignore"].is_array()) fail("\"ignore\" must be a list of pairs of layer names");
    for (const Json& pair : j["ignore"]) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        fail("each entry of \"ignore\" is a pair of layer names, got " + pair.dump());
      const int a = out.IndexOf(pair[0].get<std::string>());
      const int b = out.IndexOf(pair[1].get<std::string>());
      if (a < 0 || b < 0) fail("\"ignore\" names a layer that is not listed: " + pair.dump());
      // Cleared on both sides so that Meet(a, b) and Meet(b, a) agree. With Hero at 1 and
      // HeroShots at 3, ignoring the pair turns their masks from 0xffff into 0xfff7 and 0xfffd. A
      // layer paired with itself clears its own bit.
      out.masks_[a] = static_cast<std::uint16_t>(out.masks_[a] & ~(1u << b));
      out.masks_[b] = static_cast<std::uint16_t>(out.masks_[b] & ~(1u << a));
    }
  }
  return out;
}

const CollisionLayers& CollisionLayers::Game() {
  auto& layers = GameLayers();
  if (layers) return *layers;
  // The default object is stored first and replaced only by a complete parse, so a bad file leaves
  // it in place and is not read again on later calls.
  layers = std::make_unique<CollisionLayers>();
  try {
    const std::string path = Assets::Find("physics", "collision_layers", ".json");
    if (!path.empty()) *layers = Parse(ReadJsonFile(path), path);
  } catch (const std::exception& e) {
    Log::BadData(Format("{0} (every collider is in Default)", e.what()));
  }
  return *layers;
}

// Destroys the object Game returned, so no reference to it may be kept across this call. Unknown
// names will be warned about afresh.
void CollisionLayers::Reload() {
  GameLayers().reset();
  WarnedNames().clear();
}

int CollisionLayers::IndexOf(std::string_view name) const {
  if (name.empty()) return defaultIndex_;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

int CollisionLayers::Resolve(std::string_view name) const {
  const int i = IndexOf(name);
  if (i >= 0) return i;
  auto& warned = WarnedNames();
  if (warned.find(name) == warned.end()) {
    warned.emplace(name);
    Log::Warning(Format("Unknown collision layer \"{0}\": the collider is in Default", name));
  }
  return defaultIndex_;
}

}  // namespace engine
