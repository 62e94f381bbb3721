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

// Data files larger than this are refused; they would be a mistake, not data.
constexpr std::size_t kMaxDataFileBytes = std::size_t{16} << 20;
// Deeper nesting is refused, so that nothing that walks the data can run out of stack.
constexpr int kMaxJsonDepth = 1000;

// Parses JSON text read from `name`. Throws std::runtime_error naming it (with line and
// column for syntax errors) on malformed text, numbers out of every range, nesting deeper
// than kMaxJsonDepth, and a key given twice in one object.
nlohmann::json ParseJsonText(std::string_view text, const std::string& name, bool allowComments);
// Reads a JSON file that may contain // and /* */ comments: only a regular file of at most
// kMaxDataFileBytes. Throws std::runtime_error naming the file, as ParseJsonText does.
nlohmann::json ReadJsonFile(const std::string& path);
// The same for text already read (comments allowed); `path` names it in messages.
nlohmann::json ParseJsonText(std::string_view text, const std::string& path);
// The two above for data files: every problem is a DataError naming the file.
nlohmann::json ReadDataFile(const std::string& path);
nlohmann::json ParseDataText(std::string_view text, const std::string& path);

}  // namespace engine
