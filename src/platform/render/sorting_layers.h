// Sorting layers: the named bands sprites are drawn in, back to front, read from
// assets/render/sorting_layers.json:
//   { "layers": ["Background", "Floor", "Decals", "Default", "Items", "Characters",
//                "Projectiles", "Effects", "Foreground"] }
// Names are unique and "Default" must be one of them (it is every renderer's layer unless
// data says otherwise). A renderer naming an unknown layer draws in Default, with one
// warning per name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
 public:
  // The built-in order, used when the file is missing or bad.
  SortingLayers();
  explicit SortingLayers(std::vector<std::string> names);

  // Parses the text of a layers file; throws DataError naming the file and the problem.
  static SortingLayers Parse(std::string_view text, const std::string& file);
  // The game's layers, read once from the assets; a bad or missing file is logged and the
  // built-in order is used.
  static const SortingLayers& Game();
  // Reads the file again at the next Game() (tests; asset roots changed).
  static void Reload();

  // Position in draw order (0 draws first); -1 for an unknown name.
  int IndexOf(std::string_view name) const;
  int DefaultIndex() const { return defaultIndex_; }
  // IndexOf, with unknown names warned about once and drawn in Default.
  int ResolveForDrawing(std::string_view name) const;
  const std::vector<std::string>& Names() const { return names_; }
  // Tells one set of layers from another (never 0), for caches of indexes.
  std::uint32_t Serial() const { return serial_; }

 private:
  std::vector<std::string> names_;
  std::uint32_t serial_;
  int defaultIndex_ = 0;
};

}  // namespace engine
