// UI: a canvas scaled from a portrait reference resolution, rectangles with anchors, and
// the widgets (text with colour markup, image with fill, button). UI draws over the world.
// A press that begins on an interactive widget (a button) belongs to it: the game's pointer
// does not see it.
//
// Every object below a canvas is a rectangle: its UIRect places it in its parent's rectangle
// (without one it fills the parent), then its transform's local scale and z rotation act about
// the pivot and its local position moves it (reference units), for the whole subtree. An
// inactive object hides its subtree. Drawing order: canvases by sortOrder, then creation;
// inside a canvas, parents before children and siblings in order. Layout and drawing live in
// UiSystem (ui_system.h); every UI component makes sure it exists when it wakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/clickable.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/data/call_list.h"
#include "platform/render/sprite.h"
#include "platform/render/tint.h"

namespace engine {

// The root of a UI tree; it covers the whole screen (its own UIRect and transform are not
// used). The reference resolution is scaled to the screen, matching width (0), height (1) or
// a logarithmic blend. A canvas below another one starts a tree of its own.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{540, 960};
  float matchWidthOrHeight = 0.5f;
  // Instead of the blend: the whole reference resolution stays on screen, and a taller or
  // wider screen gives room along that side (a portrait layout on every phone and tablet).
  bool expand = false;
  int sortOrder = 0;  // higher draws later (on top)
  // Reference units covered by one sprite pixel of a Sliced image's border.
  float pixelScale = 3;
  // Reference units to pixels on the current screen.
  float ScaleFactor() const;

 protected:
  void Wake() override;

 private:
  friend class UiSystem;
  // Creation order among canvases; a copy from a template counts as created when copied.
  struct Serial {
    std::uint64_t value;
    Serial();
    Serial(const Serial&) : Serial() {}
    Serial& operator=(const Serial&) = delete;
  } serial_;
};

// Placement of a UI object inside its parent's rectangle (reference units, y up):
// anchors are fractions of the parent, the pivot a fraction of this rectangle.
class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

 protected:
  void Wake() override;
};

// Keeps its object's rectangle clear of the parts of the screen that notches and rounded
// corners hide: the rectangle it would have is shrunk by the screen's safe-area insets
// (Screen::SafeAreaInsets, zero on the desktop). Meant for a full-screen object right below a
// canvas that holds the HUD.
class SafeArea : public Component {
 protected:
  void Wake() override;
};

// clang-format off
enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
  LowerCenter, LowerRight
};
// clang-format on

// Drawn behind each glyph so text reads over busy backgrounds: a one-font-pixel outline all
// round, or a shadow one font pixel down and right.
enum class TextEffect { None, Outline, Shadow };

// Text with the markup of markup.h: <color=#RRGGBBAA>...</color> (also #RRGGBB) sets the
// colour, its opacity multiplying the text's; <b>...</b> is bold; <a href="...">...</a> is a
// link, drawn underlined in linkColor, and a tap on it raises linkClicked with its address
// (the text opens nothing by itself). Characters in a fully transparent
// colour still take their place, so hiding characters never moves the layout. Lines wrap at
// the rectangle's width by words and break at '\n'. Glyphs are drawn in whole pixels: one
// font pixel is fontSize / the font's line height reference units, rounded to whole screen
// pixels.
class Text : public Component, public Tintable {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 24;  // reference units (line height)
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;
  bool richText = true;
  std::string font = "pixel";  // assets/fonts/<font>.font.json
  TextEffect effect = TextEffect::None;
  Color effectColor{0, 0, 0, 1};              // its opacity is multiplied by each character's
  Color linkColor{0.933f, 0.69f, 0.251f, 1};  // its opacity is multiplied by the link's
  // A tap on a link: its address. Runs inside the world's guarded call.
  Event<const std::string&> linkClicked;

  const std::string& GetText() const { return text; }
  // True when the text (with richText on) holds a link.
  bool HasLinks() const;
  // The address of link `index` (0 for the first), empty when there is none.
  std::string LinkAddress(int index) const;
  void SetText(std::string t) { text = std::move(t); }
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

 protected:
  void Wake() override;
};

// Places its object's children in a row of equal cells, in child order, skipping inactive
// ones; each child's own UIRect is not used (its transform still moves, scales and turns it).
// The row sits in the rectangle as `alignment` says (Upper / Middle / Lower, Left / Center /
// Right).
class HorizontalLayoutGroup : public Component {
 public:
  Vec2 cellSize{36, 36};  // reference units
  float spacing = 6;
  TextAlignment alignment = TextAlignment::MiddleLeft;

 protected:
  void Wake() override;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component, public Tintable, public SpriteTarget {
 public:
  const Sprite* sprite = nullptr;  // none: a plain rectangle of the colour
  Color color{1, 1, 1, 1};
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  bool preserveAspect = false;
  bool raycastTarget = false;  // blocks presses from reaching the game

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  const Sprite* GetSprite() const override { return sprite; }
  void SetSprite(const Sprite* s) override { sprite = s; }
  float FillAmount() const { return fillAmount; }
  // Clamped to 0..1.
  void SetFillAmount(float f);

 protected:
  void Wake() override;
};

// A button: clicks call the operations bound in data (onClick) and the listeners added in
// code (clicked). Its colour tints the image of its object: pressedColor while a press that
// began on it is held over it, disabledColor when not interactable, else normalColor. It is
// hit over its rectangle.
class Button : public Component, public Clickable {
 public:
  CallList onClick;
  Event<> clicked;
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 0.6f};

  // onClick, then clicked; does nothing when not interactable. Exceptions propagate.
  void Click() override;
  bool IsPressed() const { return pressed_; }
  void SetInteractable(bool on) { interactable = on; }
  // The colour its state gives the image of its object.
  Color CurrentColor() const;

 protected:
  void Wake() override;

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace engine
