/*
 * Builds the contact sheet in three steps: registered sprites and controller files become sections
 * of labelled blocks, the layout code gives those positions in picture pixels, and the result
 * becomes sprite objects under one root and text objects under another. Both halves use the same
 * layout and the picture size stored at the start of the build, which keeps names aligned with the
 * art. Rebuild runs the whole chain, dropping the two old roots first; it is called at start and
 * when the picture size differs from the stored one.
 */
#include "app/gallery/art_gallery.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/gallery/gallery_layout.h"
#include "platform/animation/controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"
#include "platform/ui/font.h"
#include "platform/ui/ui.h"

namespace app::gallery {
namespace {

using engine::Sprite;

// The world is laid out in sprite pixels: one unit is a tile of 16.
constexpr float kTile = 16;

// "…/assets/sprites/characters/hero.sprites.json" -> "characters/hero".
std::string ShortName(const std::string& file, std::string_view kind, std::string_view suffix) {
  std::string s = file;
  const std::string marker = "/" + std::string(kind) + "/";
  // The last match counts, so a folder of the same name higher up the path does no harm. Without a
  // match the whole path is kept, less its suffix.
  if (std::size_t at = s.rfind(marker); at != std::string::npos) s = s.substr(at + marker.size());
  if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
    s.resize(s.size() - suffix.size());
  return s;
}

std::string Number(float v) {
  char buf[32];
  // %g drops trailing zeros: 12 prints as "12" and 0.5 as "0.5".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

const char* PropertyName(engine::AnimProperty p) {
  switch (p) {
    case engine::AnimProperty::Color:
      return "color";
    case engine::AnimProperty::Alpha:
      return "alpha";
    case engine::AnimProperty::Scale:
      return "scale";
    case engine::AnimProperty::Position:
      return "position";
    case engine::AnimProperty::Rotation:
      return "rotation";
    case engine::AnimProperty::Active:
      return "active";
    case engine::AnimProperty::Sprite:
      return "sprite";
  }
  return "?";
}

std::vector<GallerySection> SpriteSections(int* count, int* sheetCount) {
  // The map sorts sheets by short name, so the order of sections does not depend on the order of
  // registration. Within a sheet the sprites keep the registry's order.
  std::map<std::string, std::vector<const Sprite*>> sheets;
  std::vector<const Sprite*> drawnByCode;
  for (const Sprite* s : engine::Sprites::All())
    (s->file.empty() ? drawnByCode : sheets[ShortName(s->file, "sprites", ".sprites.json")])
        .push_back(s);
  std::vector<GallerySection> out;
  auto add = [&](const std::string& heading, const std::vector<const Sprite*>& sprites) {
    // This reference holds only until the next section is added, since the vector may then move
    // its elements.
    GallerySection& section = out.emplace_back();
    section.heading = heading;
    section.detail =
        std::to_string(sprites.size()) + (sprites.size() == 1 ? " sprite" : " sprites");
    for (const Sprite* s : sprites) {
      GalleryBlock& b = section.blocks.emplace_back();
      b.label = s->name;
      b.labelBelow = true;
      b.strips.push_back({"", {s}});
      // Adds to the caller's total, which must start at zero; the sheet count is simply
      // overwritten and leaves out the group drawn by code.
      ++*count;
    }
  };
  for (const auto& [sheet, sprites] : sheets) add(sheet, sprites);
  *sheetCount = static_cast<int>(sheets.size());
  if (!drawnByCode.empty()) add("drawn by code", drawnByCode);
  return out;
}

// Sums up one state: timing goes into the detail, pictures into strips, and the other tracks into
// a list of names that is used only when there are no strips.
GalleryBlock StateBlock(const engine::AnimatorController& c, const engine::AnimState& s) {
  GalleryBlock b;
  b.label = s.name;
  if (!s.frames.empty()) {
    const std::size_t n = s.frames.size();
    b.detail = std::to_string(n) + (n == 1 ? " frame" : " frames");
    if (n > 1) b.detail += ", " + Number(s.frameRate) + " fps";
    // The length is printed only when the frames do not explain it: 4 frames at 8 fps last 0.5 s,
    // so a length of 0.75 is shown and one of 0.5 is not.
    const float natural = static_cast<float>(n) / s.frameRate;
    if (std::abs(s.length - natural) > 1e-3f) b.detail += ", " + Number(s.length) + " s";
    b.strips.push_back({"", s.frames});
  } else {
    b.detail = Number(s.length) + " s";
  }
  if (s.loop) b.detail += ", loops";
  std::string tracks;
  for (const engine::AnimTrack& t : s.tracks) {
    const std::string& target = c.targets[static_cast<std::size_t>(t.target)];
    if (t.property == engine::AnimProperty::Sprite) {
      GalleryStrip strip{target.empty() ? "sprite" : target, {}};
      // Keys without a sprite are skipped and repeats in a row collapse: A, A, B, A gives the
      // strip A, B, A.
      for (const engine::AnimKey& k : t.keys)
        if (k.sprite && (strip.frames.empty() || strip.frames.back() != k.sprite))
          strip.frames.push_back(k.sprite);
      if (!strip.frames.empty()) b.strips.push_back(std::move(strip));
      continue;
    }
    if (!tracks.empty()) tracks += ", ";
    tracks += target.empty() ? PropertyName(t.property) : target + " " + PropertyName(t.property);
  }
  // Frames speak for themselves; a state without any says what it moves.
  if (b.strips.empty()) b.note = tracks.empty() ? "(no tracks)" : tracks;
  return b;
}

std::vector<GallerySection> AnimationSections(int* states, int* controllers) {
  std::vector<GallerySection> out;
  for (const std::string& name : engine::Assets::List("animations", ".anim.json")) {
    GallerySection& section = out.emplace_back();
    section.heading = name;
    // Each controller has its own try block, so a failure costs only that section and the loop
    // goes on to the next name.
    try {
      const engine::AnimatorController& c = engine::AnimatorController::Get(name);
      section.detail = ShortName(c.file, "animations", ".anim.json");
      // The default state first, then the others in the controller's order.
      section.blocks.push_back(StateBlock(c, c.states[static_cast<std::size_t>(c.defaultState)]));
      for (std::size_t i = 0; i < c.states.size(); ++i)
        if (static_cast<int>(i) != c.defaultState)
          section.blocks.push_back(StateBlock(c, c.states[i]));
      *states += static_cast<int>(c.states.size());
      // Both totals are raised after every block is built, so a controller that throws on the way
      // adds nothing to them.
      ++*controllers;
    } catch (const std::exception& e) {
      // One broken file stays visible on the sheet instead of hiding the rest.
      GalleryBlock& b = section.blocks.emplace_back();
      b.label = "does not load";
      b.note = e.what();
      b.noteIsError = true;
      engine::Log::Error(engine::Format("Art gallery: {0}", e.what()));
    }
  }
  return out;
}

template <class T>
T* Add(engine::Object* o, std::unique_ptr<T> c) {
  // Ownership moves to the object; the returned pointer, cast back to its concrete type, lets the
  // caller go on setting the component up.
  return static_cast<T*>(o->AddComponent(std::move(c)));
}

}  // namespace

void ArtGallery::Start() {
  Rebuild();
}

void ArtGallery::Update() {
  if (engine::Screen::Width() != builtWidth_ || engine::Screen::Height() != builtHeight_) Rebuild();
}

void ArtGallery::Rebuild() {
  using namespace engine;
  // Stored before anything can fail: if the font does not load, Update sees an unchanged size and
  // does not try again each frame.
  builtWidth_ = Screen::Width();
  builtHeight_ = Screen::Height();
  if (Object* o = sheet_.get()) Destroy(o);
  if (Object* o = labels_.get()) Destroy(o);
  sheet_ = nullptr;
  labels_ = nullptr;

  const PixelFont* pixelFont = nullptr;
  try {
    pixelFont = &Fonts::Get(font);
    // Its page is a sprite too: registered before the sprites are listed, so every build
    // shows the same sheet.
    pixelFont->Page();
  } catch (const std::exception& e) {
    Log::Error(Format("Art gallery on '{0}': {1}", object().Path(), e.what()));
    return;
  }
  GalleryFont metrics;
  metrics.lineHeight = pixelFont->lineHeight;
  metrics.baseline = pixelFont->top + pixelFont->cellHeight - 2;
  // Sums the advances, then takes off the blank space after the last glyph. Two glyphs of advance
  // 6 and width 5 measure 6 + 6 - 1 = 11; empty text measures 0. NextCodePoint moves pos forward,
  // so the loop has no step of its own.
  metrics.width = [pixelFont](std::string_view text) {
    int w = 0, last = 0;
    for (std::size_t pos = 0; pos < text.size();) {
      const Glyph& g = pixelFont->GlyphOf(NextCodePoint(text, pos));
      w += g.advance;
      last = g.advance - g.width;
    }
    return w - last;  // the line ends at the last glyph's ink
  };

  int sprites = 0, sheets = 0, states = 0, controllers = 0;
  std::vector<GallerySection> sections;
  sections.push_back({"Sprites", "", true, {}});
  for (GallerySection& s : SpriteSections(&sprites, &sheets)) sections.push_back(std::move(s));
  // An index, not a reference, because the vector still grows. The titles' details are filled in
  // below, once the counts are known.
  const std::size_t animations = sections.size();
  sections.push_back({"Animations", "", true, {}});
  for (GallerySection& s : AnimationSections(&states, &controllers))
    sections.push_back(std::move(s));
  sections.front().detail = Format("{0} in {1} sheets", sprites, sheets);
  sections[animations].detail = Format("{0} states in {1} controllers", states, controllers);
  spritesShown_ = sprites;
  statesShown_ = states;

  const int w = builtWidth_, h = builtHeight_;
  const GalleryLayout layout = FitGalleryLayout(sections, w, h, metrics);
  // Only a warning: the layout is still placed, and what lies beyond the picture is cut off.
  if (!layout.fits)
    Log::Warning(
        Format("Art gallery: the sheet needs {0} x {1} pixels at the smallest scale, the "
               "picture is {2} x {3}; try a larger --size",
               layout.width, layout.height, w, h));
  Log::Info(
      Format("Art gallery: {0} sprites and {1} states, sprites at {2}x and text at {3}x "
             "on {4} x {5}",
             sprites, states, layout.scale.sprite, layout.scale.text, w, h));

  PlaceSprites(layout);
  PlaceLabels(layout, *pixelFont);
}

void ArtGallery::PlaceSprites(const GalleryLayout& layout) {
  using namespace engine;
  const int w = builtWidth_, h = builtHeight_;
  // The camera shows picture pixels from the top-left at the chosen scale.
  Camera* cam = camera.get() ? camera.get() : Camera::Main();
  if (!cam) cam = Add(CreateObject("Gallery Camera"), std::make_unique<Camera>());
  // At 3x a unit covers 16 * 3 = 48 picture pixels.
  const float unit = kTile * static_cast<float>(layout.scale.sprite);  // picture pixels per unit
  // The orthographic size is half the visible height in units: 960 pixels at 48 per unit give 10.
  // Centring the camera half a picture right and down puts the world origin at the picture's
  // top-left corner; its depth is kept.
  cam->orthographicSize = static_cast<float>(h) / (2 * unit);
  const float camZ = cam->transform().Position().z;
  cam->transform().SetPosition({w / (2 * unit), -h / (2 * unit), camZ});
  // Layout y runs down and world y up, hence the sign: at 48 pixels per unit, (96, 144) becomes
  // (2, -3).
  auto world = [unit](float px, float py) { return Vec3{px / unit, -py / unit, 0}; };

  Object* sheet = CreateObject("Gallery Sheet", &transform());
  sheet_ = Ref<Object>(sheet);
  const Sprite* white = Sprites::Find("ui_white");
  auto rect = [&](const char* name, float x, float y, float rw, float rh, Color color,
                  const char* layer) {
    // Without the white sprite there are no backdrops or pivot marks, but the art itself is still
    // placed.
    if (!white) return;
    Object* o = CreateObject(name, &sheet->transform);
    o->transform.SetPosition(world(x + rw / 2, y + rh / 2));
    const Vec2 size = white->WorldSize();
    // Wanted size in units over the sprite's own size: 96 pixels at 48 per unit are 2 units, so a
    // sprite 0.5 units wide is scaled by 4. The position above is the rectangle's centre, which
    // relies on the white sprite having its pivot there.
    o->transform.SetLocalScale({rw / unit / size.x, rh / unit / size.y, 1});
    auto r = std::make_unique<SpriteRenderer>();
    r->sprite = white;
    r->color = color;
    r->sortingLayer = layer;
    Add(o, std::move(r));
  };
  for (const PlacedSprite& p : layout.sprites) {
    const Sprite& s = *p.sprite;
    rect("Backdrop", p.x, p.y, p.width, p.height, backdropColor, "Background");
    Object* o = CreateObject(s.name, &sheet->transform);
    // An object sits at its sprite's pivot, so the box corner is shifted to it. Pivot y counts
    // from the bottom and layout y from the top: a pivot y of 0 in a box at y 100, 48 high, lands
    // at 148, its foot.
    const float pivotX = p.x + s.pivot.x * p.width, pivotY = p.y + (1 - s.pivot.y) * p.height;
    o->transform.SetPosition(world(pivotX, pivotY));
    // A sprite with 32 pixels per unit is doubled, so that its pixels come out as large as those
    // of a sprite with 16.
    const float fit = s.pixelsPerUnit / kTile;  // sprites of another density at the same scale
    o->transform.SetLocalScale({fit, fit, 1});
    auto r = std::make_unique<SpriteRenderer>();
    r->sprite = &s;
    Add(o, std::move(r));
    if (s.pivot.x != 0.5f || s.pivot.y != 0.5f) {
      // At least 2 picture pixels, so the mark can still be seen at 1x.
      const float dot = static_cast<float>(std::max(2, layout.scale.sprite));
      rect("Pivot", pivotX - dot / 2, pivotY - dot / 2, dot, dot, pivotColor, "Foreground");
    }
  }
}

void ArtGallery::PlaceLabels(const GalleryLayout& layout, const engine::PixelFont& pixelFont) {
  using namespace engine;
  const int w = builtWidth_, h = builtHeight_;
  // Names: UI text on a canvas whose reference units are picture pixels.
  Canvas* target = canvas.get();
  if (!target) target = Add(CreateObject("Gallery Canvas"), std::make_unique<Canvas>());
  // One canvas unit per picture pixel lets the layout's numbers be used below without conversion.
  target->referenceResolution = {static_cast<float>(w), static_cast<float>(h)};
  Object* labels = CreateObject("Gallery Labels", &target->transform());
  labels_ = Ref<Object>(labels);
  for (const PlacedText& t : layout.texts) {
    Object* o = CreateObject("Label", &labels->transform);
    auto r = std::make_unique<UIRect>();
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    r->anchoredPosition = {static_cast<float>(t.x), static_cast<float>(-t.y)};
    // A pixel of slack so that rounding never wraps or clips the last glyph.
    r->sizeDelta = {static_cast<float>(t.width + 2 * t.pixel), static_cast<float>(t.height)};
    Add(o, std::move(r));
    auto text = std::make_unique<Text>();
    text->text = t.text;
    text->font = font;
    // A whole multiple of the line height keeps font pixels whole: a line height of 12 at 2x gives
    // size 24.
    text->fontSize = static_cast<float>(pixelFont.lineHeight * t.pixel);
    text->wrap = false;
    // Names and error messages are shown as written, even if they contain something that looks
    // like markup.
    text->richText = false;
    switch (t.role) {
      case GalleryTextRole::Title:
        text->color = titleColor;
        break;
      case GalleryTextRole::Heading:
        text->color = headingColor;
        break;
      case GalleryTextRole::Label:
        text->color = labelColor;
        break;
      case GalleryTextRole::Caption:
      case GalleryTextRole::Detail:
        text->color = detailColor;
        break;
      case GalleryTextRole::Note:
        text->color = noteColor;
        break;
      case GalleryTextRole::Error:
        text->color = errorColor;
        break;
    }
    Add(o, std::move(text));
  }
}

// Makes the fields settable by name from scene data and offers Rebuild as a named operation; the
// roots and counters of the last build stay out.
WB_REGISTER_COMPONENT(ArtGallery, "ArtGallery") {
  t.WB_FIELD(camera)
      .WB_FIELD(canvas)
      .WB_FIELD(font)
      .WB_FIELD(titleColor)
      .WB_FIELD(headingColor)
      .WB_FIELD(labelColor)
      .WB_FIELD(detailColor)
      .WB_FIELD(noteColor)
      .WB_FIELD(errorColor)
      .WB_FIELD(backdropColor)
      .WB_FIELD(pivotColor)
      .Op("Rebuild", &ArtGallery::Rebuild);
}

}  // namespace app::gallery
