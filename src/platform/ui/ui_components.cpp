/*
 * Gives the UI components their run-time behaviour and registers their fields, enums and named
 * operations for reflection. Waking a component in a world makes sure that world has a UiSystem,
 * and a canvas also adds itself to the system's list, from which layout, presses and drawing
 * start. The components mostly hold state for UiSystem to read. In return it sets a button's
 * pressed_ flag, calls Click, and asks a text for the address of a link.
 */
#include <atomic>

#include "platform/data/reflect.h"
#include "platform/render/components.h"
#include "platform/ui/font.h"
#include "platform/ui/markup.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// Called for its side effect: Of adds the service when the world has none, so the reference it
// returns is dropped.
void EnsureUi(Component& c) {
  if (World* w = c.object().GetWorld()) UiSystem::Of(*w);
}

}  // namespace

// Numbers canvases from 1 in the order they are built. UiSystem::Layout breaks ties of sortOrder
// with it, so of two equal canvases the later one is drawn on top.
Canvas::Serial::Serial() {
  static std::atomic<std::uint64_t> next{0};
  value = ++next;
}

float Canvas::ScaleFactor() const {
  return CanvasScale(referenceResolution, matchWidthOrHeight, Screen::Width(), Screen::Height(),
                     expand);
}

void Canvas::Wake() {
  if (World* w = object().GetWorld()) UiSystem::Of(*w).AddCanvas(this);
}

void UIRect::Wake() {
  EnsureUi(*this);
}
void Text::Wake() {
  EnsureUi(*this);
  // A damaged font is bad data found with the text, not at its first drawing (a headless run
  // may draw nothing).
  Fonts::Get(font);
}
void Image::Wake() {
  EnsureUi(*this);
}
void Button::Wake() {
  EnsureUi(*this);
}
void SafeArea::Wake() {
  EnsureUi(*this);
}
void HorizontalLayoutGroup::Wake() {
  EnsureUi(*this);
}

bool Text::HasLinks() const {
  // The search spares plain text a parse. Finding "<a " does not prove a link, so the parser still
  // decides.
  if (!richText || text.find("<a ") == std::string::npos) return false;
  std::vector<MarkupSpan> spans;
  ParseMarkup(text, color, spans);
  for (const MarkupSpan& s : spans)
    if (s.link >= 0) return true;
  return false;
}

std::string Text::LinkAddress(int index) const {
  // Parses with the same text and colour as UiSystem::GlyphsOf, so an index taken from a laid-out
  // glyph names the same link here while the text is unchanged.
  if (!richText || text.find("<a ") == std::string::npos) return {};
  std::vector<MarkupSpan> spans;
  ParseMarkup(text, color, spans);
  for (const MarkupSpan& s : spans)
    if (s.link == index) return std::string(s.href);
  return {};
}

void Image::SetFillAmount(float f) {
  fillAmount = std::clamp(f, 0.0f, 1.0f);
}

void Button::Click() {
  if (!interactable) return;
  onClick.Invoke();
  clicked.Raise();
}

Color Button::CurrentColor() const {
  // Disabled wins over pressed, so a button disabled while held shows disabledColor at once.
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

// Numbered row by row, three to a row: AlignmentFractions takes value % 3 as the column and value
// / 3 as the row, so MiddleRight (5) is column 2, row 1.
WB_REGISTER_ENUM(TextAlignment, "TextAlignment",
                 {{"UpperLeft", 0},
                  {"UpperCenter", 1},
                  {"UpperRight", 2},
                  {"MiddleLeft", 3},
                  {"MiddleCenter", 4},
                  {"MiddleRight", 5},
                  {"LowerLeft", 6},
                  {"LowerCenter", 7},
                  {"LowerRight", 8}});
WB_REGISTER_ENUM(TextEffect, "TextEffect", {{"None", 0}, {"Outline", 1}, {"Shadow", 2}});
WB_REGISTER_ENUM(ImageType, "ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
WB_REGISTER_ENUM(FillMethod, "FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

WB_REGISTER_COMPONENT(Canvas, "Canvas") {
  t.WB_FIELD(referenceResolution)
      .WB_FIELD(matchWidthOrHeight)
      .WB_FIELD(expand)
      .WB_FIELD(sortOrder)
      .WB_FIELD(pixelScale);
}

WB_REGISTER_COMPONENT(UIRect, "UIRect") {
  t.WB_FIELD(anchorMin)
      .WB_FIELD(anchorMax)
      .WB_FIELD(pivot)
      .WB_FIELD(anchoredPosition)
      .WB_FIELD(sizeDelta);
}

// No fields: UiSystem::Visit reads only whether the component is there and enabled.
WB_REGISTER_COMPONENT(SafeArea, "SafeArea") {}

WB_REGISTER_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup") {
  t.WB_FIELD(cellSize).WB_FIELD(spacing).WB_FIELD(alignment);
}

WB_REGISTER_COMPONENT(Text, "Text") {
  t.WB_FIELD(text)
      .WB_FIELD(color)
      .WB_FIELD(fontSize)
      .WB_FIELD(alignment)
      .WB_FIELD(wrap)
      .WB_FIELD(richText)
      .WB_FIELD(font)
      .WB_FIELD(effect)
      .WB_FIELD(effectColor)
      .WB_FIELD(linkColor)
      .Op("SetText", &Text::SetText);
}

WB_REGISTER_COMPONENT(Image, "Image") {
  t.WB_FIELD(sprite)
      .WB_FIELD(color)
      .WB_FIELD(imageType)
      .WB_FIELD(fillMethod)
      .WB_FIELD(fillAmount)
      .WB_FIELD(preserveAspect)
      .WB_FIELD(raycastTarget)
      .Op("SetFillAmount", &Image::SetFillAmount);
}

// pressed_ is not registered, being momentary state that UiSystem sets and clears.
WB_REGISTER_COMPONENT(Button, "Button") {
  t.WB_FIELD(onClick)
      .WB_FIELD(interactable)
      .WB_FIELD(normalColor)
      .WB_FIELD(pressedColor)
      .WB_FIELD(disabledColor)
      .Op("Click", &Button::Click)
      .Op("SetInteractable", &Button::SetInteractable);
}

}  // namespace engine
