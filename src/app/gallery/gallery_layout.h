// Contact-sheet layout of the art gallery, free of objects so it can be checked on its own.
//
// Rules:
// - everything is in picture pixels, origin top-left, y down. A sprite pixel covers
//   `scale.sprite` picture pixels and a font pixel `scale.text`, both whole numbers, so the
//   art and the lettering stay crisp;
// - sections go on shelves, side by side while they fit, a smaller one also in the hole
//   under a neighbour; a part title starts a new shelf. Inside a section, blocks flow left to
//   right under its heading and wrap at the picture's width less the margins;
// - a sprite block shows its sprite standing on the block's name; the sprites of a row share
//   one baseline, so the names line up. A state block shows its name over strips of frames
//   (a strip may carry a caption in front), or over a note when it has no frames;
// - FitGalleryLayout keeps, of the scales that fit the picture, the one with names most in
//   proportion to the art (a font pixel of at least half a sprite pixel), then the largest
//   art, then the largest names; when none fits it returns 1x, marked as not fitting.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
}

namespace app::gallery {

struct GalleryStrip {
  std::string caption;  // drawn in front of the frames; may be empty
  std::vector<const engine::Sprite*> frames;
};

struct GalleryBlock {
  std::string label;        // the sprite's or the state's name
  std::string detail;       // dimmer text after a state's name; may be empty
  bool labelBelow = false;  // sprite blocks: the name under the picture
  std::vector<GalleryStrip> strips;
  std::string note;  // drawn under the name of a block without strips
  bool noteIsError = false;
};

struct GallerySection {
  std::string heading;
  std::string detail;  // dimmer text after the heading
  bool title = false;  // a part title ("Sprites", "Animations"): larger, no blocks of its own
  std::vector<GalleryBlock> blocks;
};

struct GalleryScale {
  int sprite = 1;  // picture pixels per sprite pixel
  int text = 1;    // picture pixels per font pixel
};

enum class GalleryTextRole { Title, Heading, Label, Detail, Note, Error, Caption };

// Where a sprite's picture goes: its whole rectangle, pivot wherever the sprite has it.
struct PlacedSprite {
  const engine::Sprite* sprite = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};

// One line of text: its box (a whole line high) and its font pixel size.
struct PlacedText {
  std::string text;
  GalleryTextRole role = GalleryTextRole::Label;
  int x = 0, y = 0, width = 0, height = 0;
  int pixel = 1;
};

struct GalleryLayout {
  GalleryScale scale;
  int width = 0, height = 0;  // what the content covers, margins included
  bool fits = false;          // within the picture it was laid out for
  std::vector<PlacedSprite> sprites;
  std::vector<PlacedText> texts;
};

struct GalleryFont {
  int lineHeight = 12;  // font pixels from one line's top to the next
  int baseline = 9;     // font pixels from a line's top to the foot of its capitals
  // Width in font pixels of one line of plain text.
  std::function<int(std::string_view)> width;
};

GalleryLayout LayoutGallery(const std::vector<GallerySection>& sections, GalleryScale scale,
                            int pictureWidth, int pictureHeight, const GalleryFont& font);
GalleryLayout FitGalleryLayout(const std::vector<GallerySection>& sections, int pictureWidth,
                               int pictureHeight, const GalleryFont& font);

}  // namespace app::gallery
