// Texture pages for sprite pictures. Rules:
// - A sprite is placed at its first use (sprites registered at run time too) and stays put;
//   Sprite::rendererSlot remembers where, so a lookup is one index.
// - Pages are square (pageSize, or larger for a sprite that does not fit, up to the GPU's
//   limit); a new page opens only when no open page has room.
// - Every picture keeps one transparent texel of space around it so that smoothed texel
//   edges never pick up a neighbour; each page starts with a small white block for plain
//   quads, so they never break a batch.
// - Pages hold premultiplied colour (transparent texels blend without dark fringes).
// - The changed rectangle is tracked per page for texture uploads.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/pool.h"
#include "platform/render/pixmap.h"
#include "platform/render/sprite.h"

namespace engine {

// Rectangle packing on a skyline (lowest fit first), for one page.
class SkylinePacker {
 public:
  SkylinePacker() = default;
  // Packs inside [left, width) x [top, height).
  SkylinePacker(int width, int height, int left = 0, int top = 0);
  // False when the rectangle does not fit.
  bool Insert(int w, int h, int* x, int* y);

 private:
  struct Span {
    int x, y, w;  // free from row y down, over columns [x, x + w)
  };
  int FitAt(std::size_t i, int w, int h) const;
  int height_ = 0;
  int right_ = 0;
  std::vector<Span> skyline_;
};

struct AtlasRegion {
  int page = -1;
  int x = 0, y = 0;  // texels from the page's top-left
  int width = 0, height = 0;
};

struct AtlasPage {
  int size = 0;
  Pixmap image;  // premultiplied
  SkylinePacker packer;
  int dirtyTop = 0, dirtyBottom = 0;  // changed rows [top, bottom)
  int dirtyLeft = 0, dirtyRight = 0;  // and columns [left, right)
};

class SpriteAtlas {
 public:
  explicit SpriteAtlas(int pageSize = 2048, int maxPageSize = 4096);

  // Where the sprite's picture sits, placing it on first use; null for an empty picture or
  // one larger than the GPU allows (logged once). Valid until the atlas goes.
  const AtlasRegion* Find(const Sprite& sprite);
  // Copies a changed picture again (in place when its size is the same).
  void Refresh(const Sprite& sprite);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  const AtlasPage& Page(int i) const { return pages_[static_cast<std::size_t>(i)]; }
  // The first page, opened when none is yet.
  int AnyPage();
  // Texel coordinates of a pure white texel's centre on the page.
  static Vec2 WhiteTexel() { return {2.5f, 2.5f}; }
  // The changed rows of a page since the last call, then clears the mark; false when none.
  bool TakeDirtyRows(int page, int* top, int* count);
  // The changed rectangle of a page since the last call, then clears the mark; false when none.
  bool TakeDirtyRect(int page, AtlasRegion* rect);
  int PageSize() const { return pageSize_; }

 private:
  int OpenPage(int size);
  bool Place(const Sprite& sprite, AtlasRegion* out);
  void Copy(const Sprite& sprite, const AtlasRegion& r);

  struct Entry {
    const Sprite* sprite;
    AtlasRegion region;
  };
  int id_;
  int pageSize_;
  int maxPageSize_;
  std::vector<AtlasPage> pages_;
  // A deque, so that regions handed out stay put; its blocks and the map's nodes come from the
  // small pool, so a sprite first drawn in the middle of play costs no heap allocation.
  std::deque<Entry, PoolAllocator<Entry>> entries_;
  // For sprites whose slot another atlas wrote (two renderers alive at once).
  std::unordered_map<const Sprite*, int, std::hash<const Sprite*>, std::equal_to<const Sprite*>,
                     PoolAllocator<std::pair<const Sprite* const, int>>>
      bySprite_;
  // Pictures too big for any page, with their size (a new sprite may reuse the address).
  std::unordered_map<const Sprite*, std::pair<int, int>> refused_;
};

}  // namespace engine
