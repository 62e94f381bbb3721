#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/components.h"

namespace engine {
namespace {

Vec2 Snap(Vec2 p) {
  return {std::round(p.x), std::round(p.y)};
}

}  // namespace

void UiSystem::AddCanvas(Canvas* canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.push_back(Ref<Canvas>(canvas));
}

// ---------------------------------------------------------------- layout

void UiSystem::Layout(int screenWidth, int screenHeight) {
  nodes_.clear();
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  sorted_.clear();
  for (const Ref<Canvas>& c : canvases_)
    if (c->IsActiveAndEnabled()) sorted_.push_back(c.get());
  std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->serial_.value < b->serial_.value;
  });
  for (Canvas* c : sorted_) {
    float scale =
        CanvasScale(c->referenceResolution, c->matchWidthOrHeight, screenWidth, screenHeight);
    UiRectRef screen{0, 0, screenWidth / scale, screenHeight / scale};
    float pixels = std::max(1.0f, std::round(c->pixelScale * scale));
    Visit(c->object(), screen, CanvasToWindow(scale, screenHeight), scale, pixels / scale);
  }
}

void UiSystem::Visit(Object& object, const UiRectRef& rect, const Affine2& toWindow, float scale,
                     float pixelUnits) {
  nodes_.push_back({&object, rect, toWindow, scale, pixelUnits});
  for (Transform* childTransform : object.transform.Children()) {
    Object& child = childTransform->object();
    if (!child.ActiveSelf() || child.IsDestroyed()) continue;
    if (child.GetComponent<Canvas>()) continue;  // drawn as a canvas of its own
    const Transform& t = child.transform;
    Vec2 offset = t.LocalPosition().xy();
    RectPlacement place;
    if (const UIRect* r = child.GetComponent<UIRect>()) {
      place = PlaceRect(rect, r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition + offset,
                        r->sizeDelta);
    } else {
      place = PlaceRect(rect, {0, 0}, {1, 1}, {0.5f, 0.5f}, offset, {0, 0});
    }
    Vec2 s = t.LocalScale().xy();
    float degrees = t.LocalEulerAngles().z;
    Affine2 childToWindow = toWindow;
    if (s.x != 1 || s.y != 1 || degrees != 0)
      childToWindow = toWindow.Then(PivotTransform(place.pivotPoint, s, degrees));
    Visit(child, place.rect, childToWindow, scale, pixelUnits);
  }
}

bool UiSystem::ScreenCorners(const Object& object, Vec2 corners[4]) {
  Layout(Screen::Width(), Screen::Height());
  for (const Node& n : nodes_) {
    if (n.object != &object) continue;
    const UiRectRef& r = n.rect;
    corners[0] = n.toWindow.Apply({r.x, r.y + r.h});
    corners[1] = n.toWindow.Apply({r.x + r.w, r.y + r.h});
    corners[2] = n.toWindow.Apply({r.x + r.w, r.y});
    corners[3] = n.toWindow.Apply({r.x, r.y});
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- presses

Button* UiSystem::ButtonFor(const Node& node) {
  for (Object* o = node.object; o;
       o = o->transform.Parent() ? &o->transform.Parent()->object() : nullptr) {
    if (Button* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

const UiSystem::Node* UiSystem::Hit(Vec2 pixel) const {
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    bool takesPresses = false;
    for (const auto& c : n.object->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* image = TypeCast<const Image>(c.get()); image && image->raycastTarget)
        takesPresses = true;
      if (auto* button = TypeCast<const Button>(c.get()); button && button->interactable)
        takesPresses = true;
    }
    if (!takesPresses) continue;
    Affine2 toLocal;
    if (!n.toWindow.Inverse(&toLocal)) continue;
    if (n.rect.Contains(toLocal.Apply(pixel))) return &n;
  }
  return nullptr;
}

Object* UiSystem::HitTest(Vec2 pixel) {
  Layout(Screen::Width(), Screen::Height());
  const Node* n = Hit(pixel);
  return n ? n->object : nullptr;
}

void UiSystem::Press(Vec2 pixel) {
  const Node* hit = Hit(pixel);
  if (!hit) return;
  Input::CapturePointer();
  Button* b = ButtonFor(*hit);
  if (b && b->interactable) {
    pressed_ = Ref<Button>(b);
    b->pressed_ = true;
  }
}

void UiSystem::Release(Vec2 pixel) {
  Button* b = pressed_.get();
  pressed_ = nullptr;
  if (!b) return;
  b->pressed_ = false;
  const Node* hit = Hit(pixel);
  if (!hit || ButtonFor(*hit) != b || !b->interactable) return;
  World* world = b->object().GetWorld();
  if (world) world->SafeCall(b, "Click", [b] { b->Click(); });
}

void UiSystem::PollInput() {
  const PointerState& p = Input::Raw();
  if (!p.pressedThisFrame && !p.releasedThisFrame && !pressed_) return;
  const int w = Screen::Width(), h = Screen::Height();
  Layout(w, h);
  if (p.releasedThisFrame && p.down) {
    // The last press ended and a new one began within this frame.
    Release(p.position);
    Layout(w, h);  // the click may have changed the UI
  }
  if (p.pressedThisFrame) Press(p.position);
  if (p.releasedThisFrame && !p.down) Release(p.position);
  if (Button* b = pressed_.get(); b && p.down) {
    const Node* hit = Hit(p.position);
    b->pressed_ = hit && ButtonFor(*hit) == b;
  }
}

void UiSystem::SceneUnloading() {
  if (Button* b = pressed_.get()) b->pressed_ = false;
  pressed_ = nullptr;
}

// ---------------------------------------------------------------- drawing

void UiSystem::ReportOnce(const std::string& message) {
  if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
  reported_.push_back(message);
  Log::Error(message);
}

void UiSystem::CollectOverlay(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) {
  Layout(screenWidth, screenHeight);
  for (const Node& n : nodes_) {
    for (const auto& c : n.object->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* image = TypeCast<const Image>(c.get())) {
        DrawImage(n, *image, out);
      } else if (auto* text = TypeCast<const Text>(c.get())) {
        try {
          DrawText(n, *text, out);
        } catch (const DataError& e) {
          ReportOnce(Format("Text on '{0}': {1}", n.object->Path(), e.what()));
        }
      }
    }
  }
}

void UiSystem::DrawImage(const Node& node, const Image& image, std::vector<ScreenQuad>& out) {
  Color color = image.color;
  if (const Button* b = node.object->GetComponent<Button>()) color = color * b->CurrentColor();
  if (color.a <= 0) return;
  const Sprite* sprite = image.sprite;
  const Vec2 size =
      sprite ? Vec2{float(sprite->image.width), float(sprite->image.height)} : Vec2{0, 0};
  if (sprite && size.x <= 0) return;
  UiRectRef rect = node.rect;
  if (sprite && image.preserveAspect && image.imageType != ImageType::Sliced)
    rect = FitAspect(rect, size.x / size.y);
  pieces_.clear();
  switch (image.imageType) {
    case ImageType::Simple:
      SimplePieces(rect, pieces_);
      break;
    case ImageType::Sliced:
      if (sprite)
        SlicedPieces(rect, size, sprite->border, node.pixelUnits, pieces_);
      else
        SimplePieces(rect, pieces_);
      break;
    case ImageType::Filled:
      FilledPieces(rect, image.fillMethod, image.fillAmount, size, pieces_);
      break;
  }
  const bool snap = node.toWindow.AxisAligned();
  for (const ImagePiece& piece : pieces_) {
    ScreenQuad q;
    q.sprite = sprite;
    for (int k = 0; k < 4; ++k) {
      Vec2 p = node.toWindow.Apply(piece.corners[k]);
      q.corners[k] = snap ? Snap(p) : p;
    }
    q.uvMin = piece.uvMin;
    q.uvMax = piece.uvMax;
    q.color = color;
    out.push_back(q);
  }
}

const PixelFont* UiSystem::FontFor(const Text& text) {
  if (std::find(failedFonts_.begin(), failedFonts_.end(), text.font) != failedFonts_.end())
    return nullptr;
  try {
    return &Fonts::Get(text.font);
  } catch (const DataError& e) {
    failedFonts_.push_back(text.font);
    ReportOnce(Format("Text on '{0}': {1}", text.object().Path(), e.what()));
    return nullptr;
  }
}

void UiSystem::DrawText(const Node& node, const Text& text, std::vector<ScreenQuad>& out) {
  if (text.color.a <= 0 || text.text.empty()) return;
  const PixelFont* font = FontFor(text);
  if (!font) return;
  if (text.richText) {
    ParseMarkup(text.text, text.color, spans_);
  } else {
    spans_.clear();
    spans_.push_back({text.text, text.color});
  }
  const float s = node.scale;
  const int pixel =
      std::max(1, static_cast<int>(std::lround(text.fontSize * s / font->lineHeight)));
  TextBox box{node.rect.w * s, node.rect.h * s, pixel, text.alignment, text.wrap};
  glyphs_.clear();
  LayoutText(spans_, *font, box, textScratch_, glyphs_);

  const Sprite& page = font->Page();
  const float pw = static_cast<float>(page.image.width), ph = static_cast<float>(page.image.height);
  const Affine2& m = node.toWindow;
  Vec2 origin = m.Apply({node.rect.x, node.rect.y + node.rect.h});
  if (m.AxisAligned()) origin = Snap(origin);
  // One window pixel right and down at the canvas's scale, turned with the transform.
  const Vec2 ex{m.a / s, m.b / s}, ey{-m.c / s, -m.d / s};
  auto emit = [&](int x, int y, int gx, int gy, int gw, int gh, Color color) {
    ScreenQuad q;
    q.sprite = &page;
    const float x0 = float(x), y0 = float(y), x1 = float(x + gw * pixel),
                y1 = float(y + gh * pixel);
    q.corners[0] = origin + ex * x0 + ey * y0;
    q.corners[1] = origin + ex * x1 + ey * y0;
    q.corners[2] = origin + ex * x1 + ey * y1;
    q.corners[3] = origin + ex * x0 + ey * y1;
    q.uvMin = {gx / pw, gy / ph};
    q.uvMax = {(gx + gw) / pw, (gy + gh) / ph};
    q.color = color;
    out.push_back(q);
  };
  if (text.effect != TextEffect::None) {
    for (const PlacedGlyph& g : glyphs_) {
      if (!g.glyph->ink || g.color.a <= 0) continue;
      Color c = text.effectColor;
      c.a *= g.color.a;
      if (c.a <= 0) continue;
      const Glyph& gl = *g.glyph;
      if (text.effect == TextEffect::Outline)
        emit(g.x - pixel, g.y - pixel, gl.outlineX, gl.outlineY, gl.width + 2, font->cellHeight + 2,
             c);
      else
        emit(g.x + pixel, g.y + pixel, gl.x, gl.y, gl.width, font->cellHeight, c);
    }
  }
  for (const PlacedGlyph& g : glyphs_) {
    if (!g.glyph->ink || g.color.a <= 0) continue;
    emit(g.x, g.y, g.glyph->x, g.glyph->y, g.glyph->width, font->cellHeight, g.color);
  }
}

}  // namespace engine
