/*
 * Packs sprite images into square texture pages and tracks which part of each page has changed.
 * Find is the way in: it answers from the slot cached in the sprite or from the sprite map, and
 * otherwise has Place reserve space through a page's skyline packer and Copy write the pixels
 * premultiplied. Refresh copies a changed image again, or forgets its place when the size differs.
 * Copy widens the page's dirty rectangle, and TakeDirtyRect hands it out and clears it. Entries
 * are only appended, so an index held in a slot keeps its meaning.
 */
#include "platform/render/atlas.h"

#include <algorithm>
#include <climits>

#include "platform/core/log.h"

namespace engine {
namespace {

// rendererSlot = atlas id << kIndexBits | entry index, so one atlas never trusts another's.
constexpr int kIndexBits = 20;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
constexpr int kWhiteBlock = 4;  // white texels at (1, 1), one transparent texel around

// Ids run from 1 to 1000 and then repeat. The largest, shifted by 20 bits, is 1048576000, which
// still fits a positive int, so a valid slot never looks like the negative "none".
int NextAtlasId() {
  static int next = 0;
  next = (next % 1000) + 1;
  return next;
}

// Alpha is the top byte. Adding 127 before dividing by 255 rounds to nearest: a channel of 200 at
// alpha 128 gives 25727 / 255 = 100.
std::uint32_t Premultiply(std::uint32_t v) {
  const std::uint32_t a = v >> 24;
  if (a == 255) return v;
  if (a == 0) return 0;
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return mul(v & 255) | (mul((v >> 8) & 255) << 8) | (mul((v >> 16) & 255) << 16) | (a << 24);
}

int RoundUpPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

// ---------------------------------------------------------------- skyline

SkylinePacker::SkylinePacker(int width, int height, int left, int top)
    : height_(height), right_(width) {
  skyline_.reserve(128);  // a page of small sprites stays well under this: placing never grows it
  if (width > left && height > top) skyline_.push_back({left, top, width - left});
}

// Returns the y at which a w by h box rests with its left edge on span i, or -1 if it leaves the
// page. That y is the largest among the spans it covers: over two spans 10 wide at y 5 and 8, a
// box 15 wide rests at 8.
int SkylinePacker::FitAt(std::size_t i, int w, int h) const {
  const int x = skyline_[i].x;
  if (x + w > right_) return -1;
  int y = 0;
  int left = w;
  for (std::size_t j = i; left > 0; ++j) {
    if (j >= skyline_.size()) return -1;
    y = std::max(y, skyline_[j].y);
    if (y + h > height_) return -1;
    left -= skyline_[j].w;
  }
  return y;
}

// Picks the place whose bottom edge is highest on the page, and on a tie the narrower starting
// span. The outputs are written only on success.
bool SkylinePacker::Insert(int w, int h, int* outX, int* outY) {
  if (w <= 0 || h <= 0) return false;
  int bestBottom = INT_MAX, bestWidth = INT_MAX, bestY = 0;
  std::size_t best = skyline_.size();
  for (std::size_t i = 0; i < skyline_.size(); ++i) {
    int y = FitAt(i, w, h);
    if (y < 0) continue;
    if (y + h < bestBottom || (y + h == bestBottom && skyline_[i].w < bestWidth)) {
      bestBottom = y + h;
      bestWidth = skyline_[i].w;
      bestY = y;
      best = i;
    }
  }
  if (best == skyline_.size()) return false;
  const int x = skyline_[best].x;
  skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), Span{x, bestY + h, w});
  // Trim the spans now under the new one.
  for (std::size_t i = best + 1; i < skyline_.size();) {
    Span& s = skyline_[i];
    const int end = x + w;
    // Spans run left to right without gaps, so the first one starting at or past the new right
    // edge ends the trimming.
    if (s.x >= end) break;
    const int shrink = end - s.x;
    if (shrink >= s.w) {
      // Erasing moves the next span into position i, so i must not advance.
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    s.x += shrink;
    s.w -= shrink;
    break;
  }
  // Merge neighbours at the same height.
  for (std::size_t i = 0; i + 1 < skyline_.size();) {
    if (skyline_[i].y == skyline_[i + 1].y) {
      // i stays put after a merge, so a run of three equal heights becomes one span.
      skyline_[i].w += skyline_[i + 1].w;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      ++i;
    }
  }
  *outX = x;
  *outY = bestY;
  return true;
}

// ---------------------------------------------------------------- atlas

SpriteAtlas::SpriteAtlas(int pageSize, int maxPageSize)
    : id_(NextAtlasId()),
      pageSize_(std::max(pageSize, 16)),
      maxPageSize_(std::max(maxPageSize, std::max(pageSize, 16))) {}

int SpriteAtlas::OpenPage(int size) {
  AtlasPage page;
  page.size = size;
  page.image = Pixmap(size, size, 0);
  // Top row and left column stay empty; every reservation adds one texel right and below.
  page.packer = SkylinePacker(size, size, 1, 1);
  int x = 0, y = 0;
  // The first box on an empty skyline lands at (1, 1), and the smallest page of 16 has room for
  // it, so the result needs no check.
  page.packer.Insert(kWhiteBlock + 1, kWhiteBlock + 1, &x, &y);
  for (int j = 0; j < kWhiteBlock; ++j)
    for (int i = 0; i < kWhiteBlock; ++i) page.image.At(x + i, y + j) = 0xffffffffu;
  page.dirtyTop = page.dirtyLeft = 0;
  page.dirtyBottom = page.dirtyRight = size;
  pages_.push_back(std::move(page));
  return static_cast<int>(pages_.size()) - 1;
}

// Any page will do for a caller that needs only the white block, since OpenPage puts one at the
// same spot on each.
int SpriteAtlas::AnyPage() {
  if (pages_.empty()) OpenPage(pageSize_);
  return 0;
}

bool SpriteAtlas::Place(const Sprite& sprite, AtlasRegion* out) {
  const int w = sprite.image.width, h = sprite.image.height;
  int x = 0, y = 0;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    // The first page with room wins. The extra texel each way stays transparent and keeps
    // filtering from picking up a neighbour; the region leaves it out.
    if (pages_[p].packer.Insert(w + 1, h + 1, &x, &y)) {
      *out = {static_cast<int>(p), x, y, w, h};
      return true;
    }
  }
  // Room on a fresh page: the usual size, or a page of its own for a big picture.
  const int need = std::max(w, h) + kWhiteBlock + 3;
  int size = pageSize_;
  // On a new page the first free row below the white block is 6, so a picture of height h needs 6
  // + h + 1 texels, which is h + kWhiteBlock + 3. A 1024 square picture needs 1031 and gets a page
  // of 2048.
  if (need > pageSize_) size = RoundUpPowerOfTwo(need);
  if (size > maxPageSize_) return false;
  int p = OpenPage(size);
  if (!pages_[static_cast<std::size_t>(p)].packer.Insert(w + 1, h + 1, &x, &y)) return false;
  *out = {p, x, y, w, h};
  return true;
}

// The region must have the image's own size, because source rows are stepped by r.width.
void SpriteAtlas::Copy(const Sprite& sprite, const AtlasRegion& r) {
  AtlasPage& page = pages_[static_cast<std::size_t>(r.page)];
  for (int j = 0; j < r.height; ++j) {
    const std::uint32_t* src = &sprite.image.pixels[static_cast<std::size_t>(j) * r.width];
    std::uint32_t* dst = &page.image.At(r.x, r.y + j);
    for (int i = 0; i < r.width; ++i) dst[i] = Premultiply(src[i]);
  }
  // An empty rectangle is replaced, not widened: its zeros would otherwise stretch the result to
  // the page's corner.
  if (page.dirtyBottom <= page.dirtyTop) {
    page.dirtyTop = r.y;
    page.dirtyBottom = r.y + r.height;
    page.dirtyLeft = r.x;
    page.dirtyRight = r.x + r.width;
  } else {
    page.dirtyTop = std::min(page.dirtyTop, r.y);
    page.dirtyBottom = std::max(page.dirtyBottom, r.y + r.height);
    page.dirtyLeft = std::min(page.dirtyLeft, r.x);
    page.dirtyRight = std::max(page.dirtyRight, r.x + r.width);
  }
}

const AtlasRegion* SpriteAtlas::Find(const Sprite& sprite) {
  const int slot = sprite.rendererSlot;
  if (slot >= 0 && (slot >> kIndexBits) == id_) {
    const std::size_t i = static_cast<std::size_t>(slot & kIndexMask);
    // The pointer check rejects a slot carried over by a copied sprite, and an entry that Refresh
    // has cleared.
    if (i < entries_.size() && entries_[i].sprite == &sprite) return &entries_[i].region;
  }
  if (slot >= 0) {
    // Placed by another atlas, or by this one before the slot was overwritten.
    auto it = bySprite_.find(&sprite);
    if (it != bySprite_.end()) {
      const Entry& e = entries_[static_cast<std::size_t>(it->second)];
      if (e.region.width == sprite.image.width && e.region.height == sprite.image.height) {
        sprite.rendererSlot = (id_ << kIndexBits) | it->second;
        return &e.region;
      }
    }
  }
  if (sprite.image.Empty() ||
      sprite.image.pixels.size() !=
          static_cast<std::size_t>(sprite.image.width) * sprite.image.height)
    return nullptr;
  const std::pair<int, int> size{sprite.image.width, sprite.image.height};
  // A refusal is remembered with its size, so the error is logged once and a resized image gets
  // another try.
  if (auto it = refused_.find(&sprite); it != refused_.end() && it->second == size) return nullptr;
  AtlasRegion r;
  if (!Place(sprite, &r)) {
    refused_[&sprite] = size;
    Log::Error(Format("Sprite {0} ({1} x {2}) is larger than a texture page can be ({3})",
                      sprite.name, sprite.image.width, sprite.image.height, maxPageSize_));
    return nullptr;
  }
  if (entries_.size() > static_cast<std::size_t>(kIndexMask)) return nullptr;
  Copy(sprite, r);
  const int index = static_cast<int>(entries_.size());
  entries_.push_back({&sprite, r});
  bySprite_[&sprite] = index;
  sprite.rendererSlot = (id_ << kIndexBits) | index;
  return &entries_.back().region;
}

void SpriteAtlas::Refresh(const Sprite& sprite) {
  auto it = bySprite_.find(&sprite);
  if (it == bySprite_.end()) return;  // placed fresh at its next use
  Entry& e = entries_[static_cast<std::size_t>(it->second)];
  if (e.region.width == sprite.image.width && e.region.height == sprite.image.height) {
    // The region and slot stay as they were, so only the texels and the dirty rectangle change.
    Copy(sprite, e.region);
    return;
  }
  // A new size: forget the old place (its space is lost) and place again at the next use.
  e.sprite = nullptr;
  bySprite_.erase(it);
  sprite.rendererSlot = -1;
}

bool SpriteAtlas::TakeDirtyRows(int page, int* top, int* count) {
  AtlasRegion rect;
  // Both Take methods clear the same record, so a change is reported through whichever is called
  // first.
  if (!TakeDirtyRect(page, &rect)) return false;
  *top = rect.y;
  *count = rect.height;
  return true;
}

bool SpriteAtlas::TakeDirtyRect(int page, AtlasRegion* rect) {
  AtlasPage& p = pages_[static_cast<std::size_t>(page)];
  if (p.dirtyBottom <= p.dirtyTop) return false;
  *rect = {page, p.dirtyLeft, p.dirtyTop, p.dirtyRight - p.dirtyLeft, p.dirtyBottom - p.dirtyTop};
  p.dirtyTop = p.dirtyBottom = p.dirtyLeft = p.dirtyRight = 0;
  return true;
}

}  // namespace engine
