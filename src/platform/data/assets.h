// Where data files live: the asset root (assets/ of the source tree, or WB_ASSET_DIR in the
// environment) plus extra roots that tests add for their fixtures. Files of a kind are found
// by name anywhere below <root>/<kind>/, so data can be arranged in subfolders.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets {
 public:
  static const std::vector<std::string>& Roots();
  static void SetRoot(std::string root);
  // Searched before the main root.
  static void AddRoot(std::string root);
  static void ResetRoots();
  // The file "<name><suffix>" below "<root>/<kind>/" (e.g. kind "templates", suffix ".json");
  // empty when absent. Throws std::runtime_error when two files share the name.
  static std::string Find(std::string_view kind, std::string_view name, std::string_view suffix);
  // Every name of a kind (without the suffix), sorted.
  static std::vector<std::string> List(std::string_view kind, std::string_view suffix);
  // Forget indexes (after files were added).
  static void Rescan();
};

// Assets::Find for data caches: two files under one name is a DataError.
std::string FindDataFile(std::string_view kind, std::string_view name, std::string_view suffix);

// Reads a JSON file that may contain // and /* */ comments. Throws std::runtime_error
// naming the file, line and column on a syntax error or when the file cannot be read.
nlohmann::json ReadJsonFile(const std::string& path);
// The same for text already read; `path` names it in messages.
nlohmann::json ParseJsonText(std::string_view text, const std::string& path);
// The two above for data files: every problem is a DataError naming the file.
nlohmann::json ReadDataFile(const std::string& path);
nlohmann::json ParseDataText(std::string_view text, const std::string& path);

}  // namespace engine
