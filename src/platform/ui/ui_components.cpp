/*
 * Ties the UI components to the world's UiSystem, gives them their small behaviours and binds
 * their fields to names. Waking is the entry point: a canvas joins the system's list, while the
 * other components just make sure the system exists. After that the system reads their fields at
 * each layout and draw, and calls back into Button for clicks and tints.
 */
#include <atomic>

#include "platform/render/components.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// The result of Of is dropped on purpose: asking for the service is what adds it when missing. A
// component without a world does nothing.
void EnsureUi(Component& c) {
  if (World* w = c.object().GetWorld()) UiSystem::Of(*w);
}

}  // namespace

// Counts up across the whole process, starting at 1; the atomic keeps numbers distinct even if
// canvases are built on several threads. UiSystem::Layout uses the number to order canvases with
// equal sortOrder.
Canvas::Serial::Serial() {
  static std::atomic<std::uint64_t> next{0};
  value = ++next;
}

float Canvas::ScaleFactor() const {
  return CanvasScale(referenceResolution, matchWidthOrHeight, Screen::Width(), Screen::Height());
}

void Canvas::Wake() {
  if (World* w = object().GetWorld()) UiSystem::Of(*w).AddCanvas(this);
}

void UIRect::Wake() {
  EnsureUi(*this);
}
void Text::Wake() {
  EnsureUi(*this);
}
void Image::Wake() {
  EnsureUi(*this);
}
void Button::Wake() {
  EnsureUi(*this);
}

// Clamps into 0 to 1, so 1.4 is stored as 1 and -0.2 as 0.
void Image::SetFillAmount(float f) {
  fillAmount = std::clamp(f, 0.0f, 1.0f);
}

// Tests interactable itself because Click is also a registered op and can be reached without a
// press. The onClick handlers run before the clicked listeners.
void Button::Click() {
  if (!interactable) return;
  onClick.Invoke();
  clicked.Raise();
}

// Disabled wins over pressed: a button switched off while held shows disabledColor at once.
Color Button::CurrentColor() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

// Numbers run row by row, row times three plus column: MiddleRight is 1 * 3 + 2 = 5.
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
  t.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("pixelScale", &Canvas::pixelScale);
}

WB_REGISTER_COMPONENT(UIRect, "UIRect") {
  t.Field("anchorMin", &UIRect::anchorMin)
      .Field("anchorMax", &UIRect::anchorMax)
      .Field("pivot", &UIRect::pivot)
      .Field("anchoredPosition", &UIRect::anchoredPosition)
      .Field("sizeDelta", &UIRect::sizeDelta);
}

WB_REGISTER_COMPONENT(Text, "Text") {
  t.Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("richText", &Text::richText)
      .Field("font", &Text::font)
      .Field("effect", &Text::effect)
      .Field("effectColor", &Text::effectColor)
      .Op("SetText", &Text::SetText);
}

WB_REGISTER_COMPONENT(Image, "Image") {
  t.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      // "type" names the component in data, so the image's own type goes by another name.
      .Field("imageType", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("raycastTarget", &Image::raycastTarget)
      .Op("SetFillAmount", &Image::SetFillAmount);
}

WB_REGISTER_COMPONENT(Button, "Button") {
  t.Field("onClick", &Button::onClick)
      .Field("interactable", &Button::interactable)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Op("Click", &Button::Click)
      .Op("SetInteractable", &Button::SetInteractable);
}

}  // namespace engine
