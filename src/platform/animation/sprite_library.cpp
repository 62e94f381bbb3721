/*
 * Turns the text of a library file into a table from category and label to sprite, and keeps one
 * library per name. Get goes through the shared cache, whose maker finds, reads and parses the
 * file; Parse runs the same checks on text from the caller and caches nothing. Sprite names become
 * pointers during parsing, so a library is usable only as long as the sprites it points at.
 */
#include "platform/animation/sprite_library.h"

#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"
#include "platform/render/tint.h"

namespace engine {
namespace {

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds a constructed cache.
FileCache<SpriteLibrary>& Loaded() {
  static FileCache<SpriteLibrary> loaded;
  return loaded;
}

}  // namespace

// The optional tells whether the label exists, the pointer inside whether it shows anything. A
// label mapped to null gives an engaged optional holding nullptr, so callers must test the
// optional itself.
std::optional<const Sprite*> SpriteLibrary::Find(std::string_view category,
                                                 std::string_view label) const {
  auto c = categories.find(category);
  if (c == categories.end()) return std::nullopt;
  auto l = c->second.find(label);
  if (l == c->second.end()) return std::nullopt;
  return l->second;
}

namespace {

std::unique_ptr<SpriteLibrary> ParseLibrary(const Json& j, const std::string& file,
                                            std::string name) {
  auto lib = std::make_unique<SpriteLibrary>();
  lib->name = std::move(name);
  lib->file = file;
  // Throws every time, so the code after a failed check can rely on what was checked.
  auto fail = [&](const std::string& problem) -> void { throw DataError(file + ": " + problem); };
  if (!j.is_object() || !j.contains("categories") || !j["categories"].is_object())
    fail("a sprite library must be {\"categories\": {category: {label: sprite name}}}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "categories") fail("unknown key \"" + it.key() + "\"");
  for (auto c = j["categories"].begin(); c != j["categories"].end(); ++c) {
    std::string where = "category '" + c.key() + "'";
    if (!c.value().is_object()) fail(where + ": expected {label: sprite name}");
    // Creates the entry even when the category has no labels.
    SpriteLibrary::Labels& labels = lib->categories[c.key()];
    for (auto l = c.value().begin(); l != c.value().end(); ++l) {
      std::string at = where + ": label '" + l.key() + "'";
      if (l.value().is_null()) {
        // Stored rather than skipped, so that Find can tell a label showing nothing from an
        // unknown one.
        labels[l.key()] = nullptr;
        continue;
      }
      if (!l.value().is_string()) fail(at + ": expected a sprite name or null");
      const Sprite* s = nullptr;
      // A DataError here concerns the sheets, so it is rethrown with the library file and label
      // that needed them.
      try {
        s = Sprites::Find(l.value().get<std::string>());
      } catch (const DataError& e) {
        fail(at + ": the sprite sheets do not load: " + e.what());
      }
      if (!s) fail(at + ": unknown sprite '" + l.value().get<std::string>() + "'");
      labels[l.key()] = s;
    }
  }
  return lib;
}

}  // namespace

std::unique_ptr<SpriteLibrary> SpriteLibrary::Parse(std::string_view text, const std::string& file,
                                                    std::string name) {
  return ParseLibrary(ParseDataText(text, file), file, std::move(name));
}

const SpriteLibrary& SpriteLibrary::Get(std::string_view name) {
  return *Loaded().GetOrMake(name, [name] {
    std::string file = FindDataFile("sprite_libraries", name, ".library.json");
    if (file.empty())
      throw DataError(Format("no sprite library named {0} (looked for {0}.library.json)", name));
    return ParseLibrary(ReadDataFile(file), file, std::string(name));
  });
}

void SpriteLibrary::Clear() {
  // Pointers obtained through Get, such as SpriteResolver::library, must not be used after this.
  Loaded().Clear();
}

const SpriteLibrary& NamedAsset<SpriteLibrary>::Get(std::string_view name) {
  return SpriteLibrary::Get(name);
}
}  // namespace engine
