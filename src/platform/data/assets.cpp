/*
 * Finds data files by name below a list of root folders, and parses JSON more strictly than the
 * library does by default. Lookups share one static State: IndexOf walks the roots the first time
 * a kind and suffix are asked for and keeps the result, so files added later stay unseen until
 * Rescan or a change of roots drops the indexes. Parsing goes from ReadJsonFile to ParseJsonText,
 * where the library's parser feeds CheckedJsonBuilder. FindDataFile, ReadDataFile and
 * ParseDataText do the same work with failures turned into DataError.
 */
#include "platform/data/assets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/core/files.h"
#include "platform/core/format.h"
#include "platform/data/load_context.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct State {
  // In search order: added roots first, the main root last.
  std::vector<std::string> roots;
  bool initialised = false;
  // kind + suffix -> name -> paths
  std::map<std::string, std::map<std::string, std::vector<std::string>>> index;
};

State& S() {
  static State s;
  if (!s.initialised) {
    s.initialised = true;
    // A variable that is set but empty counts as unset. The last fallback, "assets", is relative
    // to the working directory.
    if (const char* env = std::getenv("WB_ASSET_DIR"); env && *env) {
      s.roots.push_back(env);
    } else {
#ifdef WB_ASSET_DIR
      s.roots.push_back(WB_ASSET_DIR);
#else
      s.roots.push_back("assets");
#endif
    }
  }
  return s;
}

// The returned reference stays good while other indexes are added, since map nodes do not move,
// but not past a call that clears the index.
const std::map<std::string, std::vector<std::string>>& IndexOf(std::string_view kind,
                                                               std::string_view suffix) {
  State& s = S();
  std::string key = std::string(kind) + "|" + std::string(suffix);
  auto it = s.index.find(key);
  if (it != s.index.end()) return it->second;
  std::map<std::string, std::vector<std::string>> names;
  for (const std::string& root : s.roots) {
    fs::path dir = fs::path(root) / std::string(kind);
    std::error_code ec;
    // A root without a folder for this kind is normal and adds nothing.
    if (!fs::is_directory(dir, ec)) continue;
    std::map<std::string, std::vector<std::string>> here;
    // With an error code the walk does not throw: a failed step ends it for this root and keeps
    // the files found so far.
    for (auto entry = fs::recursive_directory_iterator(dir, ec);
         !ec && entry != fs::recursive_directory_iterator(); entry.increment(ec)) {
      if (!entry->is_regular_file()) continue;
      std::string file = entry->path().filename().string();
      // "goblin.json" with suffix ".json" is compared from 11 - 5 = 6 and gives the name "goblin".
      // A file called just ".json" is skipped, as its name would be empty.
      if (file.size() <= suffix.size() ||
          file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      std::string name = file.substr(0, file.size() - suffix.size());
      // Duplicates are collected here, not refused, so that one clash does not block lookups of
      // other names.
      here[name].push_back(entry->path().string());
    }
    // An earlier root shadows a later one; within one root, names must be unique.
    for (auto& [name, paths] : here)
      if (!names.count(name)) names[name] = paths;
  }
  // An empty result is kept too, so a kind without files is not searched for again.
  return s.index.emplace(key, std::move(names)).first->second;
}

}  // namespace

const std::vector<std::string>& Assets::Roots() {
  return S().roots;
}

// Replaces the last root and leaves the added ones in front of it.
void Assets::SetRoot(std::string root) {
  State& s = S();
  if (s.roots.empty())
    s.roots.push_back(root);
  else
    s.roots.back() = std::move(root);
  // The stored paths came from the old roots.
  s.index.clear();
}

void Assets::AddRoot(std::string root) {
  State& s = S();
  // A root already listed keeps its place; a new one goes first, so the latest added wins. The
  // comparison is textual: "data" and "data/" count as two roots.
  if (std::find(s.roots.begin(), s.roots.end(), root) == s.roots.end())
    s.roots.insert(s.roots.begin(), std::move(root));
  s.index.clear();
}

void Assets::ResetRoots() {
  State& s = S();
  s.roots.clear();
  // Makes the next call of S() read the environment again and put the default root back.
  s.initialised = false;
  s.index.clear();
}

void Assets::Rescan() {
  S().index.clear();
}

std::string Assets::Find(std::string_view kind, std::string_view name, std::string_view suffix) {
  const auto& index = IndexOf(kind, suffix);
  auto it = index.find(std::string(name));
  if (it == index.end()) return {};
  // Both paths are from the same root, because IndexOf takes a name's paths from the first root
  // that has it.
  if (it->second.size() > 1)
    throw std::runtime_error(Format("two {0} files are named {1}{2}: {3} and {4}", kind, name,
                                    suffix, it->second[0], it->second[1]));
  return it->second.front();
}

std::vector<std::string> Assets::List(std::string_view kind, std::string_view suffix) {
  std::vector<std::string> out;
  // A name with two files is listed once here, though Find throws for it.
  for (const auto& [name, paths] : IndexOf(kind, suffix)) out.push_back(name);
  return out;
}

std::string FindDataFile(std::string_view kind, std::string_view name, std::string_view suffix) {
  try {
    return Assets::Find(kind, name, suffix);
  } catch (const std::exception& e) {
    throw DataError(e.what());
  }
}

nlohmann::json ReadDataFile(const std::string& path) {
  try {
    return ReadJsonFile(path);
  } catch (const std::runtime_error& e) {
    throw DataError(e.what());
  }
}

nlohmann::json ParseDataText(std::string_view text, const std::string& path) {
  try {
    return ParseJsonText(text, path);
  } catch (const std::runtime_error& e) {
    throw DataError(e.what());
  }
}

namespace {

// Thrown from inside the parser when the text has a shape data may not have.
struct JsonShapeError {
  // Without the file name, which ParseJsonText puts in front.
  std::string problem;
};

// Builds the document from the parser's events, refusing a key given twice in one object and
// nesting beyond kMaxJsonDepth. (The library's own filtered parser looks through an object's
// members after each nested value, which made a file of many small objects take minutes.)
class CheckedJsonBuilder {
 public:
  using Json = nlohmann::json;
  explicit CheckedJsonBuilder(Json& root) : root_(root) {}

  // The event handlers return true to let the parser go on; a refusal leaves by exception instead.
  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Add(Json(v)); }
  bool string(Json::string_t& v) { return Add(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Add(Json(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& k) {
    // Without this the last of two equal keys would win in silence.
    if (open_.back()->contains(k))
      throw JsonShapeError{Format("the key \"{0}\" appears twice in one object", k)};
    // Kept until the next event brings the value; Place then moves it into the object.
    key_ = std::move(k);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    // Rethrown with its own type, so that ParseJsonText can tell a parse_error, which has a byte
    // offset, from the library's other errors.
    throw e;
  }

 private:
  // Where the next value goes; the new value itself when it is a container.
  Json* Place(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& into = *open_.back();
    if (into.is_array()) {
      into.get_ref<Json::array_t&>().push_back(std::move(v));
      return &into.get_ref<Json::array_t&>().back();
    }
    auto& members = into.get_ref<Json::object_t&>();
    // emplace would not replace an existing member, but key() has already refused duplicates, so
    // this is the new one.
    return &members.emplace(std::move(key_), std::move(v)).first->second;
  }
  bool Add(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json&& v) {
    // Checked before the push: 1000 containers may be open at once, and the 1001st is refused.
    if (static_cast<int>(open_.size()) >= kMaxJsonDepth)
      throw JsonShapeError{Format("nested more than {0} levels deep", kMaxJsonDepth)};
    // The pointer is to the value stored in the document, not to v, so that children land in the
    // document.
    open_.push_back(Place(std::move(v)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  // The containers still open, innermost last. Growing an array may move its elements, but an
  // array grows only while it is innermost, when none of its elements is open, so these pointers
  // stay valid.
  std::vector<Json*> open_;
  Json::string_t key_;
};

// Line and column (from 1) of a byte offset.
std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
  int line = 1, col = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}

}  // namespace

nlohmann::json ParseJsonText(std::string_view text, const std::string& name, bool allowComments) {
  // The parser takes a NUL byte for the end of the text and would drop what follows.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto [line, col] = LineAndColumn(text, nul);
    throw std::runtime_error(
        Format("{0}:{1}:{2}: malformed JSON: a NUL byte in the text", name, line, col));
  }
  nlohmann::json result;
  CheckedJsonBuilder builder(result);
  try {
    // The true asks for strict parsing: anything but white space, or comments where allowed, after
    // the document is an error.
    nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true,
                              allowComments);
    return result;
  } catch (const JsonShapeError& e) {
    throw std::runtime_error(name + ": " + e.problem);
  } catch (const nlohmann::json::parse_error& e) {
    // Turn the byte offset into a line and column a person can find.
    const auto [line, col] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    // Cuts off the library's own prefix, which would give the position a second time.
    auto pos = what.find("syntax error");
    throw std::runtime_error(Format("{0}:{1}:{2}: malformed JSON: {3}", name, line, col,
                                    pos == std::string::npos ? what : what.substr(pos)));
  } catch (const nlohmann::json::exception& e) {
    // A number too large for any type (1e400) and the like.
    std::string what = e.what();
    // The library's messages start with an identifier in brackets; the text for people begins two
    // characters after this match.
    auto pos = what.find("] ");
    throw std::runtime_error(name + ": " +
                             (pos == std::string::npos ? what : what.substr(pos + 2)));
  }
}

nlohmann::json ReadJsonFile(const std::string& path) {
  std::string text, error;
  if (ReadRegularFile(path, kMaxDataFileBytes, &text, &error) != ReadFileStatus::Ok)
    throw std::runtime_error(path + ": " + error);
  return ParseJsonText(text, path, /*allowComments=*/true);
}

nlohmann::json ParseJsonText(std::string_view text, const std::string& path) {
  return ParseJsonText(text, path, /*allowComments=*/true);
}

}  // namespace engine
