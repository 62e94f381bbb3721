/*
 * Turns a world's canvases into a flat list of placed nodes, then uses that list both to find what
 * a pointer touches and to emit screen quads. Layout rebuilds nodes_ depth first, canvas by
 * canvas, so the list runs from back to front: CollectOverlay draws it forwards and Hit searches
 * it backwards. Hit, Press and Release work on the list as it stands, so a caller must run Layout
 * first, and a Node pointer dies with the next Layout. What lasts between frames is the current
 * press, the glyph cache and the lists of errors already reported.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/data/load_context.h"
#include "platform/render/components.h"

namespace engine {
namespace {

Vec2 Snap(Vec2 p) {
  return {std::round(p.x), std::round(p.y)};
}

// Drawn under its parent: active, alive, and not the root of a canvas of its own.
bool Shown(const Object& o) {
  // A nested canvas is laid out from its own entry in canvases_, so walking into it from its
  // parent would draw it twice.
  return o.ActiveSelf() && !o.IsDestroyed() && !o.GetComponent<Canvas>();
}

// Where a row sits in the free space of its rectangle, as fractions (x from the left, y from
// the bottom).
Vec2 AlignmentFractions(TextAlignment a) {
  // The integer division picks the row: MiddleRight is 5, so x = 2 * 0.5 = 1 and y = 1 - 1 * 0.5 =
  // 0.5, the right edge at half height.
  const int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, 1 - (i / 3) * 0.5f};
}

}  // namespace

UiSystem::UiSystem() {
  // More than the screens and dialogs of a scene, so that showing one in play grows nothing.
  canvases_.reserve(32);
  sorted_.reserve(32);
  nodes_.reserve(1024);
  spans_.reserve(64);
  textScratch_.chars.reserve(1024);
  textScratch_.lines.reserve(64);
  // Storage for more texts than a busy screen shows at once.
  textGlyphs_.reserve(kTextsReserved);
  spareGlyphs_.reserve(kTextsReserved / 4);
  spareGlyphs_.resize(kSpareTexts);
  // GlyphsOf moves these buffers into its cache entries, so the first 48 texts need no new glyph
  // storage while they stay within 320 glyphs.
  for (TextGlyphs& t : spareGlyphs_) {
    t.glyphs.reserve(kGlyphsReserved);
    t.text.reserve(kGlyphsReserved);
  }
}

void UiSystem::AddCanvas(Canvas* canvas) {
  // A canvas may wake more than once; listed twice, it would be laid out and drawn twice.
  for (const Ref<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.push_back(Ref<Canvas>(canvas));
}

// ---------------------------------------------------------------- layout

void UiSystem::Layout(int screenWidth, int screenHeight) {
  nodes_.clear();
  // Refs to destroyed canvases test false and must go before the loop below dereferences them.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  sorted_.clear();
  for (const Ref<Canvas>& c : canvases_)
    if (c->IsActiveAndEnabled()) sorted_.push_back(c.get());
  // std::sort does not keep the order of equals, so the serial decides between equal sortOrder
  // values; otherwise such canvases could swap places between frames.
  std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->serial_.value < b->serial_.value;
  });
  for (Canvas* c : sorted_) {
    float scale = CanvasScale(c->referenceResolution, c->matchWidthOrHeight, screenWidth,
                              screenHeight, c->expand);
    // The root rectangle is in reference units: a 1920x1080 window at scale 2 gives 960x540.
    UiRectRef screen{0, 0, screenWidth / scale, screenHeight / scale};
    // A sprite pixel of a sliced image covers a whole number of window pixels, at least one, and
    // is then turned back into reference units. With pixelScale 1 and scale 2.4 that is 2 pixels,
    // or about 0.83 units.
    float pixels = std::max(1.0f, std::round(c->pixelScale * scale));
    Visit(c->object(), screen, CanvasToWindow(scale, screenHeight), scale, pixels / scale);
  }
}

// Records the object before its children, so children are drawn over it and are hit first. Pass
// rect and toWindow from locals, not from an element of nodes_, whose storage may move when the
// recursion adds to it.
void UiSystem::Visit(Object& object, const UiRectRef& rect, const Affine2& toWindow, float scale,
                     float pixelUnits) {
  nodes_.push_back({&object, rect, toWindow, scale, pixelUnits});
  const auto& children = object.transform.Children();
  if (children.empty()) return;
  const HorizontalLayoutGroup* row = object.GetComponent<HorizontalLayoutGroup>();
  if (row && !row->IsActiveAndEnabled()) row = nullptr;
  // The cells are counted before any is placed, because RowCell needs the total. Hidden children
  // are neither counted nor given an index, so they leave no gap.
  int rowCount = 0, rowIndex = 0;
  if (row)
    for (const Transform* c : children)
      if (Shown(c->object())) ++rowCount;
  for (Transform* childTransform : children) {
    Object& child = childTransform->object();
    if (!Shown(child)) continue;
    const Transform& t = child.transform;
    // The transform's local position is an extra shift in reference units on top of the placement,
    // so code can move an element without touching its anchors.
    Vec2 offset = t.LocalPosition().xy();
    RectPlacement place;
    // Inside an active row the cell decides the place and size, and the child's own UIRect is not
    // read.
    if (row) {
      place = RowCell(rect, rowIndex++, rowCount, row->cellSize, row->spacing,
                      AlignmentFractions(row->alignment));
      place.rect.x += offset.x;
      place.rect.y += offset.y;
      place.pivotPoint += offset;
    } else if (const UIRect* r = child.GetComponent<UIRect>()) {
      place = PlaceRect(rect, r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition + offset,
                        r->sizeDelta);
    } else {
      // Without a UIRect the child gets anchors that span its parent and a pivot in the middle.
      place = PlaceRect(rect, {0, 0}, {1, 1}, {0.5f, 0.5f}, offset, {0, 0});
    }
    // Insets are divided by the canvas scale to get reference units: 90 at scale 2 takes off 45.
    // The pivot point stays that of the full rectangle, so scaling and turning are not thrown off
    // by a notch.
    if (const SafeArea* safe = child.GetComponent<SafeArea>(); safe && safe->IsActiveAndEnabled()) {
      const Screen::Insets in = Screen::SafeAreaInsets();
      place.rect = InsetRect(place.rect, in.left / scale, in.bottom / scale, in.right / scale,
                             in.top / scale);
    }
    Vec2 s = t.LocalScale().xy();
    float degrees = t.LocalEulerAngles().z;
    // The matrix gathers the scale and turn of every ancestor within the canvas. A child with
    // neither shares its parent's matrix unchanged.
    Affine2 childToWindow = toWindow;
    if (s.x != 1 || s.y != 1 || degrees != 0)
      childToWindow = toWindow.Then(PivotTransform(place.pivotPoint, s, degrees));
    // scale stays the canvas's own; an object's LocalScale lives in the matrix alone. That is why
    // scaling a text does not change the box its glyphs are laid out in.
    Visit(child, place.rect, childToWindow, scale, pixelUnits);
  }
}

bool UiSystem::ScreenCorners(const Object& object, Vec2 corners[4]) {
  Layout(Screen::Width(), Screen::Height());
  for (const Node& n : nodes_) {
    if (n.object != &object) continue;
    const UiRectRef& r = n.rect;
    // Local y points up, so the top edge is r.y + r.h. When the object is not found, corners is
    // left as it was.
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
  // The object itself is tried first, then its parents up to the canvas root. A disabled Button
  // component is passed over, but one that is merely not interactable is still returned, so it
  // shields any button further up.
  for (Object* o = node.object; o;
       o = o->transform.Parent() ? &o->transform.Parent()->object() : nullptr) {
    if (Button* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

const UiSystem::Node* UiSystem::Hit(Vec2 pixel) {
  // Testing before decrementing lets the unsigned index reach 0 and copes with an empty list.
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    bool takesPresses = false;
    bool linked = false;
    for (const auto& c : n.object->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* image = TypeCast<const Image>(c.get()); image && image->raycastTarget)
        takesPresses = true;
      if (auto* button = TypeCast<const Button>(c.get()); button && button->interactable)
        takesPresses = true;
      if (auto* text = dynamic_cast<const Text*>(c.get());
          text && text->richText && text->text.find("<a ") != std::string::npos)
        linked = true;
    }
    // Links are tested glyph by glyph. A point that misses them falls through to the rectangle
    // test if the object takes presses, else to the elements beneath.
    if (linked) {
      Text* text = nullptr;
      if (LinkAt(n, pixel, &text) >= 0) return &n;
    }
    if (!takesPresses) continue;
    Affine2 toLocal;
    // A matrix without an inverse, such as one scaled to zero, covers no area to press. Testing in
    // local space keeps the test exact for turned rectangles.
    if (!n.toWindow.Inverse(&toLocal)) continue;
    if (n.rect.Contains(toLocal.Apply(pixel))) return &n;
  }
  return nullptr;
}

int UiSystem::LinkAt(const Node& node, Vec2 pixel, Text** textOut) {
  *textOut = nullptr;
  Text* text = nullptr;
  for (const auto& c : node.object->Components())
    if (auto* t = dynamic_cast<Text*>(c.get()); t && t->IsActiveAndEnabled() && t->richText)
      text = t;
  if (!text || text->color.a <= 0) return -1;
  TextPlacement place;
  try {
    // Uses the same placement and cached glyphs as DrawText, so the areas tested match what is
    // drawn.
    if (!PlaceText(node, *text, &place)) return -1;
  } catch (const DataError&) {
    return -1;  // reported when it is drawn
  }
  // Back to the text's own pixel grid: x right, y down from the box's top-left.
  const float det = place.ex.x * place.ey.y - place.ex.y * place.ey.x;
  if (det == 0) return -1;
  const Vec2 d = pixel - place.origin;
  const float x = (d.x * place.ey.y - d.y * place.ey.x) / det;
  const float y = (place.ex.x * d.y - place.ex.y * d.x) / det;
  const int cell = place.font->cellHeight * place.pixel;
  const int line = place.font->lineHeight * place.pixel;
  for (const PlacedGlyph& g : *place.glyphs) {
    if (g.link < 0) continue;
    // The whole line's height, so that a finger need not find the letters' ink.
    const float top = static_cast<float>(g.y - place.font->top * place.pixel);
    // The far edges are excluded: a glyph at x 10 with advance 6 takes 10 up to but not including
    // 16, where its neighbour may start.
    if (x >= g.x && x < g.x + g.advance && y >= top && y < top + std::max(cell, line)) {
      *textOut = text;
      return g.link;
    }
  }
  return -1;
}

Object* UiSystem::HitTest(Vec2 pixel) {
  Layout(Screen::Width(), Screen::Height());
  const Node* n = Hit(pixel);
  return n ? n->object : nullptr;
}

// Starts a press on either a link or a button, not both. nodes_ must be current.
void UiSystem::Press(Vec2 pixel) {
  const Node* hit = Hit(pixel);
  if (!hit) return;
  // Captured before looking for a button, so a plain raycast-target image also keeps the press
  // from the game.
  Input::CapturePointer();
  Text* text = nullptr;
  // Links come first, so a link inside a button's label opens the link and does not press the
  // button.
  if (int link = LinkAt(*hit, pixel, &text); link >= 0) {
    pressedLinkText_ = Ref<Text>(text);
    pressedLink_ = link;
    return;
  }
  Button* b = ButtonFor(*hit);
  if (b && b->interactable) {
    pressed_ = Ref<Button>(b);
    b->pressed_ = true;
  }
}

void UiSystem::ReleaseLink(Vec2 pixel) {
  Text* pressed = pressedLinkText_.get();
  const int link = pressedLink_;
  // Cleared before the early returns and the handler, so no outcome leaves an old press behind.
  pressedLinkText_ = nullptr;
  pressedLink_ = -1;
  if (!pressed) return;
  const Node* hit = Hit(pixel);
  Text* text = nullptr;
  // Both must match, since each text numbers its own links and index 0 can occur in several. A
  // miss gives -1, which cannot equal a pressed link.
  if (!hit || LinkAt(*hit, pixel, &text) != link || text != pressed) return;
  // Taken as a copy before the event is raised, so a handler that rewrites the text does not
  // change the address being delivered.
  std::string address = pressed->LinkAddress(link);
  World* world = pressed->object().GetWorld();
  if (world) world->SafeCall(pressed, "linkClicked", [&] { pressed->linkClicked.Raise(address); });
}

void UiSystem::Release(Vec2 pixel) {
  if (pressedLinkText_) {
    ReleaseLink(pixel);
    return;
  }
  // Reached with an index still set when the pressed text was destroyed during the press.
  pressedLink_ = -1;
  Button* b = pressed_.get();
  pressed_ = nullptr;
  if (!b) return;
  // Reset before the checks, so that the button stops looking pressed even when the release does
  // not count as a click.
  b->pressed_ = false;
  const Node* hit = Hit(pixel);
  // Compares buttons, not nodes: pressing a button's icon and releasing on its background still
  // clicks it.
  if (!hit || ButtonFor(*hit) != b || !b->interactable) return;
  World* world = b->object().GetWorld();
  if (world) world->SafeCall(b, "Click", [b] { b->Click(); });
}

void UiSystem::PollInput() {
  const PointerState& p = Input::Raw();
  // Layout is skipped on frames where no press begins, ends or is being held.
  if (!p.pressedThisFrame && !p.releasedThisFrame && !pressed_ && !pressedLinkText_) return;
  const int w = Screen::Width(), h = Screen::Height();
  Layout(w, h);
  // The flags do not give the order, but p.down does. Released and still down means the old press
  // ended before a new one began, so Release runs before Press. Released and not down may be a
  // whole tap within one frame, so Press runs first and the Release below completes the click.
  if (p.releasedThisFrame && p.down) {
    // The last press ended and a new one began within this frame.
    Release(p.position);
    Layout(w, h);  // the click may have changed the UI
  }
  if (p.pressedThisFrame) Press(p.position);
  if (p.releasedThisFrame && !p.down) Release(p.position);
  // While held, the pressed look follows the pointer: sliding off clears it and sliding back
  // restores it. pressed_ itself stays, so a release after coming back still clicks.
  if (Button* b = pressed_.get(); b && p.down) {
    const Node* hit = Hit(p.position);
    b->pressed_ = hit && ButtonFor(*hit) == b;
  }
}

// Drops the press, so that a release after the scene change cannot click anything.
void UiSystem::SceneUnloading() {
  if (Button* b = pressed_.get()) b->pressed_ = false;
  pressed_ = nullptr;
  pressedLinkText_ = nullptr;
  pressedLink_ = -1;
}

// ---------------------------------------------------------------- drawing

void UiSystem::ReportOnce(const std::string& message) {
  // Drawing repeats every frame, so without this list one damaged text would fill the log.
  if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
  reported_.push_back(message);
  Log::Error(message);
}

void UiSystem::CollectOverlay(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) {
  // At 60 calls a second the sweep runs about every ten seconds. GlyphsOf also sweeps when it runs
  // out of spares.
  if (++collections_ % 600 == 0) ForgetDeadTexts();
  Layout(screenWidth, screenHeight);
  for (const Node& n : nodes_) {
    for (const auto& c : n.object->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* image = TypeCast<const Image>(c.get())) {
        DrawImage(n, *image, out);
      } else if (auto* text = TypeCast<const Text>(c.get())) {
        // A bad text ends only its own drawing; the components and nodes after it still go out.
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
  // Only a button on the same object tints the image; one on a parent takes its presses but leaves
  // the colour alone.
  if (const Button* b = node.object->GetComponent<Button>()) color = color * b->CurrentColor();
  if (color.a <= 0) return;
  const Sprite* sprite = image.sprite;
  const Vec2 size =
      sprite ? Vec2{float(sprite->image.width), float(sprite->image.height)} : Vec2{0, 0};
  if (sprite && size.x <= 0) return;
  UiRectRef rect = node.rect;
  // A sliced image fills any shape by stretching between its borders, so it keeps the whole
  // rectangle.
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
  // Corners that adjoining pieces share round to the same pixel, so no seam opens between them.
  // Under a rotation, rounding each corner would bend the shape, so it is left out.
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
  // A font that failed is not tried again: the first text using it reports the error, and later
  // ones with the same font draw nothing without a message.
  if (std::find(failedFonts_.begin(), failedFonts_.end(), text.font) != failedFonts_.end())
    return nullptr;
  try {
    return &Fonts::Get(text.font);
  } catch (const DataError& e) {
    failedFonts_.push_back(text.font);
    Log::BadData(Format("Text on '{0}': {1}", text.object().Path(), e.what()));
    return nullptr;
  }
}

bool UiSystem::PlaceText(const Node& node, const Text& text, TextPlacement* out) {
  if (text.text.empty()) return false;
  const PixelFont* font = FontFor(text);
  if (!font) return false;
  const float s = node.scale;
  // Window pixels per font pixel, a whole number so that glyphs stay sharp. Size 20 at scale 1.5
  // with line height 10 gives 3; size 3 gives 0.45, which rounds to 0 and is raised to 1.
  const int pixel =
      std::max(1, static_cast<int>(std::lround(text.fontSize * s / font->lineHeight)));
  // The box is in window pixels before the object's own scale and turn. Those are applied through
  // ex and ey, so animating them reuses the cached glyphs.
  TextBox box{node.rect.w * s, node.rect.h * s, pixel, text.alignment, text.wrap};
  out->glyphs = &GlyphsOf(text, *font, box);
  const Affine2& m = node.toWindow;
  Vec2 origin = m.Apply({node.rect.x, node.rect.y + node.rect.h});
  if (m.AxisAligned()) origin = Snap(origin);
  out->font = font;
  out->pixel = pixel;
  out->origin = origin;
  // The matrix takes reference units, while glyph positions are already multiplied by the canvas
  // scale, hence the division by s. ey is negated because glyph y runs down and local y runs up.
  out->ex = {m.a / s, m.b / s};
  out->ey = {-m.c / s, -m.d / s};
  return true;
}

void UiSystem::DrawText(const Node& node, const Text& text, std::vector<ScreenQuad>& out) {
  if (text.color.a <= 0 || text.text.empty()) return;
  TextPlacement place;
  if (!PlaceText(node, text, &place)) return;
  const PixelFont* font = place.font;
  const int pixel = place.pixel;
  const Sprite& page = font->Page();
  const float pw = static_cast<float>(page.image.width), ph = static_cast<float>(page.image.height);
  const Vec2 origin = place.origin, ex = place.ex, ey = place.ey;
  const std::vector<PlacedGlyph>& glyphs = *place.glyphs;
  // x and y are laid-out pixels from the text's origin; gx, gy, gw and gh are font pixels on the
  // glyph page, so only the size is multiplied by pixel.
  auto emit = [&](const Sprite* sprite, int x, int y, int gx, int gy, int gw, int gh, Color color) {
    ScreenQuad q;
    q.sprite = sprite;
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
  // Link glyphs take the link colour but still fade with the text: a link alpha of 1 on a glyph of
  // alpha 0.5 gives 0.5.
  auto colorOf = [&](const PlacedGlyph& g) {
    if (g.link < 0) return g.color;
    return Color(text.linkColor.r, text.linkColor.g, text.linkColor.b,
                 text.linkColor.a * g.color.a);
  };
  // Bold draws every glyph (and its effect) a second time, one font pixel to the right.
  auto copies = [&](const PlacedGlyph& g) { return g.bold ? 2 : 1; };
  // Effects for the whole text go out before any letter, so the outline or shadow of one glyph
  // cannot cover its neighbour.
  if (text.effect != TextEffect::None) {
    for (const PlacedGlyph& g : glyphs) {
      if (!g.glyph->ink || g.color.a <= 0) continue;
      Color c = text.effectColor;
      c.a *= colorOf(g).a;
      if (c.a <= 0) continue;
      const Glyph& gl = *g.glyph;
      for (int k = 0; k < copies(g); ++k) {
        const int x = g.x + k * pixel;
        // The outline has its own picture on the page, one font pixel larger on each side, so it
        // starts one font pixel up and to the left. A shadow reuses the letter's picture, moved
        // right and down.
        if (text.effect == TextEffect::Outline)
          emit(&page, x - pixel, g.y - pixel, gl.outlineX, gl.outlineY, gl.width + 2,
               font->cellHeight + 2, c);
        else
          emit(&page, x + pixel, g.y + pixel, gl.x, gl.y, gl.width, font->cellHeight, c);
      }
    }
  }
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const PlacedGlyph& g = glyphs[i];
    const Color c = colorOf(g);
    if (c.a <= 0) continue;
    // A glyph without ink, such as a space, skips this but still reaches the underline below, so a
    // link of several words is underlined without gaps.
    if (g.glyph->ink)
      for (int k = 0; k < copies(g); ++k)
        emit(&page, g.x + k * pixel, g.y, g.glyph->x, g.glyph->y, g.glyph->width, font->cellHeight,
             c);
    if (g.link >= 0) {
      // An underline one pixel below the baseline, through to the next glyph of the same link
      // on this line, else to the end of this glyph's ink.
      const bool continues =
          i + 1 < glyphs.size() && glyphs[i + 1].link == g.link && glyphs[i + 1].y == g.y;
      // For the last glyph, width 5 in bold at pixel 2 gives (5 + 1) * 2 = 12, covering the second
      // copy as well.
      const int width = continues ? g.advance : (g.glyph->width + (g.bold ? 1 : 0)) * pixel;
      if (width <= 0) continue;
      const int y = g.y + (font->cellHeight - 2) * pixel;
      ScreenQuad q;
      q.sprite = nullptr;
      q.corners[0] = origin + ex * float(g.x) + ey * float(y);
      q.corners[1] = origin + ex * float(g.x + width) + ey * float(y);
      q.corners[2] = origin + ex * float(g.x + width) + ey * float(y + pixel);
      q.corners[3] = origin + ex * float(g.x) + ey * float(y + pixel);
      q.color = c;
      out.push_back(q);
    }
  }
}

const std::vector<PlacedGlyph>& UiSystem::GlyphsOf(const Text& text, const PixelFont& font,
                                                   const TextBox& box) {
  // Keyed by handle index, which a later text may reuse; the owner comparison below tells the two
  // apart. PlaceText keeps a pointer to the returned glyphs, which adding other entries to an
  // unordered_map does not move.
  auto [at, added] = textGlyphs_.try_emplace(text.handle().index);
  TextGlyphs& c = at->second;
  if (added) {
    // A gone text's storage serves the next one (texts gone since the last sweep are looked
    // for first); only a text beyond the most ever alive at once gets new room.
    c.owner = text.handle();  // so that the sweep keeps this one
    if (spareGlyphs_.empty()) ForgetDeadTexts();
    if (!spareGlyphs_.empty()) {
      // This also brings over the spare's old owner, so the comparison below fails and the glyphs
      // are laid out for the new text.
      c = std::move(spareGlyphs_.back());
      spareGlyphs_.pop_back();
    } else {
      c.glyphs.reserve(kGlyphsReserved);
      c.text.reserve(kGlyphsReserved);
    }
  }
  // Each input of the layout must appear here, or a change to it would leave old glyphs on screen.
  // A new entry without a spare fails on its null font. The string comes last, compared only when
  // the cheaper checks agree.
  const bool same = c.owner == text.handle() && c.font == &font && c.richText == text.richText &&
                    c.color == text.color && c.box.width == box.width &&
                    c.box.height == box.height && c.box.pixel == box.pixel &&
                    c.box.alignment == box.alignment && c.box.wrap == box.wrap &&
                    c.text == text.text;
  if (same) return c.glyphs;
  c.owner = text.handle();
  c.text = text.text;  // keeps its capacity: a text rewritten every frame does not allocate
  c.color = text.color;
  c.richText = text.richText;
  c.font = &font;
  c.box = box;
  if (text.richText) {
    ParseMarkup(text.text, text.color, spans_);
  } else {
    spans_.clear();
    // Without rich text the whole string is one span, so tags appear as typed.
    spans_.push_back({text.text, text.color});
  }
  c.glyphs.clear();
  LayoutText(spans_, font, box, textScratch_, c.glyphs);
  ++textLayouts_;
  return c.glyphs;
}

void UiSystem::ForgetDeadTexts() {
  // erase returns the next entry, so the iterator is advanced only for texts still alive.
  for (auto it = textGlyphs_.begin(); it != textGlyphs_.end();) {
    if (ComponentAlive(it->second.owner)) {
      ++it;
      continue;
    }
    spareGlyphs_.push_back(std::move(it->second));
    it = textGlyphs_.erase(it);
  }
}

}  // namespace engine
