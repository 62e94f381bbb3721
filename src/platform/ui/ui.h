// UI: a canvas scaled from a portrait reference resolution, rectangles with anchors, and
// the widgets (text with colour markup, image with fill, button). UI draws over the world.
// A press that begins on an interactive widget (a button) belongs to it: the game's pointer
// does not see it.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/clickable.h"
#include "platform/data/reflect.h"
#include "platform/render/sprite.h"
#include "platform/render/tint.h"

namespace engine {

// The root of a UI tree. The reference resolution is scaled to the screen, matching width
// (0), height (1) or a blend.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{540, 960};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;  // higher draws later (on top)
  // Reference units to pixels on the current screen.
  float ScaleFactor() const;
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
};

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
  LowerCenter, LowerRight
};

// Text with the colour markup <color=#RRGGBBAA>...</color> (also #RRGGBB). Characters in a
// fully transparent colour still take their place, so hiding characters never moves the
// layout.
class Text : public Component, public Tintable {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 24;  // reference units (line height)
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;
  bool richText = true;

  const std::string& GetText() const { return text; }
  void SetText(std::string t) { text = std::move(t); }
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component, public Tintable, public SpriteTarget {
 public:
  const Sprite* sprite = nullptr;  // none: a plain rectangle of the colour
  Color color{1, 1, 1, 1};
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  bool preserveAspect = false;
  bool raycastTarget = false;  // blocks presses from reaching the game

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  const Sprite* GetSprite() const override { return sprite; }
  void SetSprite(const Sprite* s) override { sprite = s; }
  float FillAmount() const { return fillAmount; }
  void SetFillAmount(float f);
};

// A button: clicks call the operations bound in data (onClick) and the listeners added in
// code (clicked). While pressed it shows its pressed colour on the image of its object.
class Button : public Component, public Clickable {
 public:
  CallList onClick;
  Event<> clicked;
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 0.6f};

  void Click() override;
  bool IsPressed() const { return pressed_; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace engine
