// The UI of a world: lays out every active canvas each frame and hands its drawing to the
// renderer as screen quads, and decides which presses belong to the UI.
//
// Rules:
// - layout is recomputed from the objects whenever it is needed (drawing, a press, a held
//   press), so it always shows the current frame. Only the glyphs of a text are kept between
//   frames, per Text component, and laid out again when anything they depend on changes (the
//   text, its colour, font, size, alignment, wrapping or its box's size): moving, scaling or
//   turning a text reuses them;
// - a press that begins over an interactable button or a raycast-target image is captured
//   (Input::CapturePointer): the game sees neither it nor its release. The topmost such element
//   wins; a press on an image passes to the button on it or on its nearest parent;
// - a click is a release over the same button the press began on, while it is still
//   interactable and active; it runs Button::Click inside the world's guarded call;
// - a link of a text takes presses over its glyphs like a button; a release over the same
//   link raises the text's linkClicked inside the world's guarded call;
// - quads are in window pixels, origin top-left; rectangles and glyphs land on whole pixels
//   unless the transform rotates them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/pool.h"
#include "platform/core/world.h"
#include "platform/render/screen_quad.h"
#include "platform/ui/font.h"
#include "platform/ui/image_geometry.h"
#include "platform/ui/layout.h"
#include "platform/ui/markup.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui.h"

namespace engine {

class UiSystem : public Service, public OverlaySource {
 public:
  // The UI of the world, added when missing.
  static UiSystem& Of(World& world) { return world.GetService<UiSystem>(); }
  UiSystem();

  void PollInput() override;
  void SceneUnloading() override;
  void CollectOverlay(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) override;

  // The topmost element at a point (pixels) that takes presses, or null. Lays out for the
  // current screen size. Do not store the pointer.
  Object* HitTest(Vec2 pixel);
  // Where an object's rectangle is on screen now (pixels; top-left, top-right, bottom-right,
  // bottom-left). False when it is not shown under an active canvas.
  bool ScreenCorners(const Object& object, Vec2 corners[4]);

  // Called by Canvas when it wakes.
  void AddCanvas(Canvas* canvas);

  // How many times a text's glyphs were laid out since the UI began (a text unchanged since
  // the last frame costs none).
  long long TextLayouts() const { return textLayouts_; }

 private:
  struct Node {
    Object* object;
    UiRectRef rect;    // in its own local space
    Affine2 toWindow;  // local space to window pixels
    float scale;       // of its canvas: reference units to pixels
    float pixelUnits;  // reference units per sprite pixel of sliced images
  };

  // Where a text's glyphs go, from the top-left corner `origin` in window pixels.
  struct TextPlacement {
    const PixelFont* font = nullptr;
    const std::vector<PlacedGlyph>* glyphs = nullptr;  // the text's cached layout
    int pixel = 1;
    Vec2 origin;
    Vec2 ex, ey;  // one window pixel right and down, turned with the transform
  };

  void Layout(int screenWidth, int screenHeight);
  void Visit(Object& object, const UiRectRef& rect, const Affine2& toWindow, float scale,
             float pixelUnits);
  const Node* Hit(Vec2 pixel);
  // The link of the node's text under the point, or -1.
  int LinkAt(const Node& node, Vec2 pixel, Text** text);
  bool PlaceText(const Node& node, const Text& text, TextPlacement* out);
  static Button* ButtonFor(const Node& node);
  void Press(Vec2 pixel);
  void Release(Vec2 pixel);
  void ReleaseLink(Vec2 pixel);

  void DrawImage(const Node& node, const Image& image, std::vector<ScreenQuad>& out);
  void DrawText(const Node& node, const Text& text, std::vector<ScreenQuad>& out);
  // The glyphs of a text in a box, laid out again only when they would differ.
  const std::vector<PlacedGlyph>& GlyphsOf(const Text& text, const PixelFont& font,
                                           const TextBox& box);
  void ForgetDeadTexts();
  const PixelFont* FontFor(const Text& text);
  void ReportOnce(const std::string& message);

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<Node> nodes_;
  Ref<Button> pressed_;
  Ref<Text> pressedLinkText_;
  int pressedLink_ = -1;

  // Reused every frame so that drawing does not allocate.
  std::vector<ImagePiece> pieces_;
  std::vector<MarkupSpan> spans_;
  TextLayoutScratch textScratch_;
  struct TextGlyphs {
    Handle owner;
    std::string text;
    Color color;
    bool richText = true;
    const PixelFont* font = nullptr;
    TextBox box;
    std::vector<PlacedGlyph> glyphs;
  };
  static constexpr std::size_t kGlyphsReserved = 320;
  static constexpr std::size_t kTextsReserved = 512;
  static constexpr std::size_t kSpareTexts = 48;
  // By the Text's handle index; the nodes come from the small pool and the glyph storage of
  // gone texts is kept for new ones, so texts that come and go (alerts, dialogue) take no heap.
  std::unordered_map<std::uint32_t, TextGlyphs, std::hash<std::uint32_t>,
                     std::equal_to<std::uint32_t>,
                     PoolAllocator<std::pair<const std::uint32_t, TextGlyphs>>>
      textGlyphs_;
  std::vector<TextGlyphs> spareGlyphs_;
  long long textLayouts_ = 0;
  int collections_ = 0;
  std::vector<std::string> failedFonts_;
  std::vector<std::string> reported_;
};

}  // namespace engine
