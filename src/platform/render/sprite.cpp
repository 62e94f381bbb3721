/*
 * Turns text grids into pictures and keeps them in one library shared by the whole program.
 * Lookups load the sheets on first use: each sheet is checked and converted as a whole, then its
 * sprites are added under their names, where a duplicate is an error. Sprites drawn by code join
 * the same library after the sheets. Colours are packed into 32-bit values on the way in, with a
 * shared palette that a sheet can extend for itself.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <map>

#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"

namespace engine {
namespace {

using Palette = std::map<char, std::uint32_t>;

// The two flags are separate because ParseSheet needs the shared palette without loading the
// sheets.
struct Library {
  bool loaded = false;
  FileCache<Sprite> sprites;
  bool paletteRead = false;
  Palette palette;
};

Library& Lib() {
  static Library lib;
  return lib;
}

// Adds to the palette it is given and overwrites characters already there, which is how a sheet's
// colour wins over the shared one.
void ReadPalette(const Json& j, const std::string& file, Palette* palette) {
  if (!j.is_object()) throw DataError(file + ": a palette must map characters to colours");
  for (auto it = j.begin(); it != j.end(); ++it) {
    // size() counts bytes, so a character that UTF-8 writes in several bytes is refused; the rows
    // are matched byte by byte as well.
    if (it.key().size() != 1)
      throw DataError(file + ": palette key \"" + it.key() + "\" must be a single character");
    char key = it.key()[0];
    if (key == '.' || key == ' ')
      throw DataError(file + ": '.' and ' ' are always transparent and cannot be in a palette");
    Color c;
    if (!it.value().is_string() || !ParseHexColor(it.value().get<std::string>(), &c))
      throw DataError(file + ": palette colour of '" + it.key() +
                      "' must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    (*palette)[key] = PackColor(c);
  }
}

// Reads the file on the first call. With no palette file the result is empty, and each sheet must
// then bring its own colours.
const Palette& SharedPalette() {
  Palette& palette = Lib().palette;
  if (!Lib().paletteRead) {
    Lib().paletteRead = true;
    std::string path = Assets::Find("sprites", "palette", ".json");
    if (!path.empty()) {
      Json j = ReadDataFile(path);
      if (!j.is_object() || !j.contains("colors"))
        throw DataError(path + ": expected {\"colors\": {...}}");
      ReadPalette(j["colors"], path, &palette);
    }
  }
  return palette;
}

}  // namespace

std::uint32_t PackColor(Color c) {
  auto b = [](float v) {
    // Adding 0.5 rounds to the nearest byte where the cast alone would cut off: 0.999 becomes 255,
    // not 254. Clamping first keeps the value within a byte.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  return PackRGBA(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Red is the lowest byte and alpha the highest: 0xFF000080 gives red 128/255, about 0.502, and
// alpha 1.
Color UnpackColor(std::uint32_t v) {
  return {(v & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f,
          ((v >> 24) & 255) / 255.0f};
}

namespace {

// Sprites are handed over only when the whole sheet has passed, so an error halfway yields none of
// them. Messages carry the file and, inside a sprite, its name.
std::vector<std::unique_ptr<Sprite>> ParseSheetData(const Json& sheet, const std::string& file) {
  if (!sheet.is_object()) throw DataError(file + ": a sprite sheet must be a JSON object");
  for (auto it = sheet.begin(); it != sheet.end(); ++it)
    if (it.key() != "pixelsPerUnit" && it.key() != "palette" && it.key() != "sprites")
      throw DataError(file + ": unknown key \"" + it.key() + "\"");
  // A copy, so one sheet's own colours do not leak into the next sheet.
  Palette palette = SharedPalette();
  if (sheet.contains("palette")) ReadPalette(sheet["palette"], file, &palette);
  float ppu = 16;
  if (sheet.contains("pixelsPerUnit")) {
    if (!sheet["pixelsPerUnit"].is_number() || sheet["pixelsPerUnit"].get<float>() <= 0)
      throw DataError(file + ": pixelsPerUnit must be a positive number");
    ppu = sheet["pixelsPerUnit"].get<float>();
  }
  if (!sheet.contains("sprites") || !sheet["sprites"].is_object())
    throw DataError(file + ": expected \"sprites\": {name: {...}}");
  std::vector<std::unique_ptr<Sprite>> out;
  for (auto it = sheet["sprites"].begin(); it != sheet["sprites"].end(); ++it) {
    const std::string& name = it.key();
    const Json& s = it.value();
    std::string where = file + ": sprite " + name;
    if (!s.is_object() || !s.contains("rows") || !s["rows"].is_array() || s["rows"].empty())
      throw DataError(where + ": needs \"rows\", a list of texts");
    for (auto k = s.begin(); k != s.end(); ++k)
      if (k.key() != "rows" && k.key() != "pivot" && k.key() != "border" &&
          k.key() != "pixelsPerUnit")
        throw DataError(where + ": unknown key \"" + k.key() + "\"");
    auto sprite = std::make_unique<Sprite>();
    sprite->name = name;
    sprite->file = file;
    sprite->pixelsPerUnit = ppu;
    const Json& rows = s["rows"];
    int h = static_cast<int>(rows.size());
    // -1 means no row seen yet; the first row then sets the width for the others. Rows "..kk" and
    // "kk" fail with row 2 having 2 characters against 4.
    int w = -1;
    for (int y = 0; y < h; ++y) {
      if (!rows[y].is_string()) throw DataError(where + ": rows must be texts");
      int len = static_cast<int>(rows[y].get<std::string>().size());
      if (w < 0) w = len;
      if (len != w)
        throw DataError(
            Format("{0}: row {1} has {2} characters, row 1 has {3}", where, y + 1, len, w));
    }
    // The list itself is known to have entries here, so this catches rows that are all empty
    // texts.
    if (w <= 0) throw DataError(where + ": rows are empty");
    sprite->image = Pixmap(w, h);
    for (int y = 0; y < h; ++y) {
      const std::string row = rows[y].get<std::string>();
      for (int x = 0; x < w; ++x) {
        char ch = row[static_cast<std::size_t>(x)];
        // Skipped pixels keep the value a new Pixmap starts with, so that has to be transparent.
        if (ch == '.' || ch == ' ') continue;
        auto p = palette.find(ch);
        if (p == palette.end())
          throw DataError(Format("{0}: row {1} column {2}: '{3}' is not in the palette", where,
                                 y + 1, x + 1, ch));
        sprite->image.At(x, y) = p->second;
      }
    }
    if (s.contains("pivot")) {
      const Json& p = s["pivot"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        throw DataError(where + ": pivot must be [x, y]");
      sprite->pivot = {p[0].get<float>(), p[1].get<float>()};
    }
    if (s.contains("border")) {
      const Json& b = s["border"];
      if (!b.is_array() || b.size() != 4)
        throw DataError(where + ": border must be [left, bottom, right, top]");
      for (int i = 0; i < 4; ++i) {
        if (!b[i].is_number_integer() || b[i].get<int>() < 0)
          throw DataError(where + ": border values must be whole numbers of 0 or more");
        sprite->border[static_cast<std::size_t>(i)] = b[i].get<int>();
      }
    }
    // Overrides the sheet's value set above: a picture 32 pixels wide is 2 units at 16 but 1 unit
    // at 32. It must be above zero because WorldSize divides by it.
    if (s.contains("pixelsPerUnit")) {
      if (!s["pixelsPerUnit"].is_number() || s["pixelsPerUnit"].get<float>() <= 0)
        throw DataError(where + ": pixelsPerUnit must be a positive number");
      sprite->pixelsPerUnit = s["pixelsPerUnit"].get<float>();
    }
    out.push_back(std::move(sprite));
  }
  return out;
}

}  // namespace

// Uses the shared palette, so it may read the palette file, but adds nothing to the library.
std::vector<std::unique_ptr<Sprite>> Sprites::ParseSheet(std::string_view text,
                                                         const std::string& file) {
  return ParseSheetData(ParseDataText(text, file), file);
}

void Sprites::LoadAll() {
  Library& lib = Lib();
  if (lib.loaded) return;
  // Set before reading, so a sheet that throws is not tried again by the next lookup; Clear allows
  // a new attempt.
  lib.loaded = true;
  for (const std::string& sheetName : Assets::List("sprites", ".sprites.json")) {
    std::string path = Assets::Find("sprites", sheetName, ".sprites.json");
    for (auto& s : ParseSheetData(ReadDataFile(path), path)) {
      if (const Sprite* taken = lib.sprites.Find(s->name))
        throw DataError(
            Format("{0}: sprite {1} is also defined in {2}", path, s->name, taken->file));
      // A separate copy of the name, because s is given away in the same call and s->name might
      // otherwise be read after the move.
      std::string name = s->name;
      lib.sprites.Add(std::move(name), std::move(s));
    }
  }
}

// Null covers only an unknown name; the first call can still throw DataError from a bad sheet.
const Sprite* Sprites::Find(std::string_view name) {
  LoadAll();
  return Lib().sprites.Find(name);
}

const Sprite& Sprites::Get(std::string_view name) {
  const Sprite* s = Find(name);
  if (!s) throw DataError(Format("no sprite named {0}", name));
  return *s;
}

// Loads the sheets first, so a name already used by one is refused here instead of clashing when
// that sheet is loaded later.
const Sprite& Sprites::Register(std::string name, Pixmap image, float pixelsPerUnit, Vec2 pivot) {
  LoadAll();
  auto& m = Lib().sprites;
  if (m.Find(name)) throw DataError("a sprite named " + name + " already exists");
  auto s = std::make_unique<Sprite>();
  s->name = name;
  s->image = std::move(image);
  s->pixelsPerUnit = pixelsPerUnit;
  s->pivot = pivot;
  return *m.Add(std::move(name), std::move(s));
}

std::vector<const Sprite*> Sprites::All() {
  LoadAll();
  std::vector<const Sprite*> out;
  for (auto& [n, s] : Lib().sprites) out.push_back(s.get());
  return out;
}

// Pointers and references handed out earlier must not be used afterwards, and sprites registered
// by code have to be registered again. The palette is emptied too, since reading it only adds or
// overwrites and old colours would linger.
void Sprites::Clear() {
  Lib().sprites.Clear();
  Lib().loaded = false;
  Lib().palette.clear();
  Lib().paletteRead = false;
}

}  // namespace engine
