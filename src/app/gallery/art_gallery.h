// The art gallery: a contact sheet of the whole art set, for review at a glance. At start it
// lays out every sprite (grouped by sheet, each with its name) and every state of every
// animation controller (its frames in a row, the sprites its sprite tracks show, or a note
// for states that only move tracks), at the largest whole-pixel scale that fits the picture.
// Sprites are world sprite renderers seen by `camera` (moved and zoomed to fit); names are UI
// text on `canvas`, whose reference resolution becomes the picture's size. Without a camera or
// a canvas it makes its own. When the picture changes size the sheet is laid out again.
//
//   { "type": "ArtGallery", "camera": { "ref": "Main Camera" }, "canvas": { "ref": "Labels" } }
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace engine {
class Camera;
class Canvas;
class PixelFont;
}  // namespace engine

namespace app::gallery {

struct GalleryLayout;

class ArtGallery : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Canvas> canvas;
  std::string font = "pixel";
  engine::Color titleColor{0.96f, 0.78f, 0.42f, 1};
  engine::Color headingColor{0.94f, 0.69f, 0.31f, 1};
  engine::Color labelColor{0.84f, 0.81f, 0.76f, 1};
  engine::Color detailColor{0.55f, 0.52f, 0.49f, 1};
  engine::Color noteColor{0.66f, 0.72f, 0.62f, 1};
  engine::Color errorColor{0.95f, 0.36f, 0.30f, 1};
  // Behind every picture, so its bounds and see-through parts show.
  engine::Color backdropColor{0.17f, 0.16f, 0.19f, 1};
  // Marks a pivot that is not the sprite's centre.
  engine::Color pivotColor{0.95f, 0.30f, 0.55f, 1};

  // Lays the sheet out again for the current picture (Start does it once).
  void Rebuild();
  // Sprites and states shown by the last build.
  int SpritesShown() const { return spritesShown_; }
  int StatesShown() const { return statesShown_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlaceSprites(const GalleryLayout& layout);
  void PlaceLabels(const GalleryLayout& layout, const engine::PixelFont& font);

  engine::Ref<engine::Object> sheet_;   // world objects of the last build
  engine::Ref<engine::Object> labels_;  // text objects of the last build, under the canvas
  int builtWidth_ = 0, builtHeight_ = 0;
  int spritesShown_ = 0, statesShown_ = 0;
};

}  // namespace app::gallery
