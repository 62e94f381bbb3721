/*
 * Checks the rectangle packer by itself, then the sprite atlas that copies pictures onto pages and
 * hands back their regions. The atlas tests build sprites by hand, let Find place them on first
 * use and read the result from the page's pixels in memory, so no graphics context is needed. An
 * atlas keeps state between calls (placed sprites, rows to upload, refusals already logged), so
 * the order of calls within a test matters.
 */
#include "platform/render/atlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "render_fixtures.h"

namespace engine {
namespace {

std::unique_ptr<Sprite> MakeSprite(std::string name, int w, int h, std::uint32_t fill) {
  auto s = std::make_unique<Sprite>();
  s->name = std::move(name);
  s->image = Pixmap(w, h, fill);
  return s;
}

// A region at x = 1 with width 8 covers columns 1 to 8, so a neighbour on its right passes from x
// = 10 on, with column 9 left free.
bool Overlap(const AtlasRegion& a, const AtlasRegion& b) {
  // Each picture keeps one texel free around it: grow one of them by one before testing.
  return a.page == b.page && a.x - 1 < b.x + b.width && b.x < a.x + a.width + 1 &&
         a.y - 1 < b.y + b.height && b.y < a.y + a.height + 1;
}

TEST(SkylinePacker, PacksWithoutOverlapInsideTheArea) {
  SkylinePacker packer(256, 256, 1, 1);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(1, 40);
  struct R {
    int x, y, w, h;
  };
  std::vector<R> placed;
  for (int i = 0; i < 400; ++i) {
    R r{0, 0, size(rng), size(rng)};
    // A refusal is no failure here: 400 rectangles of about 420 texels on average come to some
    // 168,000, more than the page holds.
    if (!packer.Insert(r.w, r.h, &r.x, &r.y)) continue;
    EXPECT_GE(r.x, 1);
    EXPECT_GE(r.y, 1);
    EXPECT_LE(r.x + r.w, 256);
    EXPECT_LE(r.y + r.h, 256);
    for (const R& o : placed)
      ASSERT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
          << "rectangle " << placed.size() << " overlaps";
    placed.push_back(r);
  }
  int area = 0;
  for (const R& r : placed) area += r.w * r.h;
  // Positions start at 1, which leaves 255 x 255 usable texels; 60 percent of them is 39,015.
  EXPECT_GT(area, 255 * 255 * 6 / 10) << "the page is poorly used";
  int x, y;
  EXPECT_FALSE(packer.Insert(300, 1, &x, &y));
  EXPECT_FALSE(packer.Insert(0, 5, &x, &y));
}

TEST(SpriteAtlas, ManySmallSpritesShareOnePage) {
  // Even at 32 x 32 plus a free texel, 300 sprites need at most 33 * 33 * 300 = 326,700 of
  // 1,048,576 texels.
  SpriteAtlas atlas(1024);
  std::vector<std::unique_ptr<Sprite>> sprites;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> size(6, 32);
  for (int i = 0; i < 300; ++i)
    sprites.push_back(MakeSprite("s" + std::to_string(i), size(rng), size(rng), 0xff000000u | i));
  std::vector<AtlasRegion> regions;
  for (auto& s : sprites) {
    const AtlasRegion* r = atlas.Find(*s);
    ASSERT_NE(r, nullptr);
    regions.push_back(*r);
  }
  EXPECT_EQ(atlas.PageCount(), 1);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    // The white block for plain quads sits at (1, 1)..(5, 5).
    EXPECT_TRUE(regions[i].x > 5 || regions[i].y > 5) << i;
    for (std::size_t j = 0; j < i; ++j)
      ASSERT_FALSE(Overlap(regions[i], regions[j])) << i << " " << j;
  }
  // Found again at the same place, with its pixels copied.
  const AtlasRegion* again = atlas.Find(*sprites[42]);
  EXPECT_EQ(again->x, regions[42].x);
  EXPECT_EQ(again->y, regions[42].y);
  // Each fill carries its sprite's index, so this value identifies sprite 42; full alpha keeps
  // premultiplying from changing it.
  EXPECT_EQ(atlas.Page(0).image.At(again->x, again->y), 0xff000000u | 42);
  const Vec2 white = SpriteAtlas::WhiteTexel();
  EXPECT_EQ(atlas.Page(0).image.At(int(white.x), int(white.y)), 0xffffffffu);
}

TEST(SpriteAtlas, StoresPremultipliedColour) {
  SpriteAtlas atlas(64);
  auto s = MakeSprite("glass", 2, 1, 0);
  s->image.At(0, 0) = PackRGBA(255, 128, 0, 128);
  s->image.At(1, 0) = PackRGBA(200, 100, 50, 0);  // invisible: its colour must not bleed
  const AtlasRegion* r = atlas.Find(*s);
  ASSERT_NE(r, nullptr);
  // Channels are scaled by alpha / 255: 128 * 128 / 255 is 64.25, stored as 64.
  EXPECT_EQ(atlas.Page(0).image.At(r->x, r->y), PackRGBA(128, 64, 0, 128));
  EXPECT_EQ(atlas.Page(0).image.At(r->x + 1, r->y), 0u);
}

TEST(SpriteAtlas, BigPicturesGetAPageOfTheirOwnAndTooBigOnesAreRefusedOnce) {
  SpriteAtlas atlas(64, 512);
  auto small = MakeSprite("small", 8, 8, 0xffffffffu);
  auto big = MakeSprite("big", 300, 120, 0xffffffffu);
  auto huge = MakeSprite("huge", 600, 10, 0xffffffffu);
  auto empty = MakeSprite("empty", 0, 0, 0);
  ASSERT_NE(atlas.Find(*small), nullptr);
  const AtlasRegion* r = atlas.Find(*big);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->page, 1);
  EXPECT_EQ(atlas.Page(1).size, 512);
  // Capturing starts after the placements above, so the count covers just the two tries of the
  // huge picture.
  render_test::LogCapture log;
  EXPECT_EQ(atlas.Find(*huge), nullptr);
  EXPECT_EQ(atlas.Find(*huge), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("huge"));
  EXPECT_EQ(atlas.Find(*empty), nullptr);
  EXPECT_EQ(atlas.PageCount(), 2);
}

TEST(SpriteAtlas, LaterSpritesMarkOnlyTheirRowsForUpload) {
  SpriteAtlas atlas(128);
  auto first = MakeSprite("first", 10, 10, 0xff0000ffu);
  atlas.Find(*first);
  int top = -1, count = -1;
  // Taking the rows also clears them, which is why the second call reports nothing.
  ASSERT_TRUE(atlas.TakeDirtyRows(0, &top, &count));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(count, 128);  // a new page goes up whole
  EXPECT_FALSE(atlas.TakeDirtyRows(0, &top, &count));

  // A sprite registered while the game runs (a font page, say).
  auto late = MakeSprite("late", 20, 6, 0xff00ff00u);
  const AtlasRegion* r = atlas.Find(*late);
  ASSERT_TRUE(atlas.TakeDirtyRows(0, &top, &count));
  EXPECT_EQ(top, r->y);
  EXPECT_EQ(count, 6);

  // A changed picture of the same size is copied in place.
  late->image.At(0, 0) = 0xffff0000u;
  // The old region pointer is read again afterwards, so a refresh at the same size must leave the
  // region valid and in place.
  atlas.Refresh(*late);
  EXPECT_EQ(atlas.Page(0).image.At(r->x, r->y), 0xffff0000u);
  EXPECT_TRUE(atlas.TakeDirtyRows(0, &top, &count));
  // A new size is placed anew at its next use.
  late->image = Pixmap(30, 30, 0xffffffffu);
  atlas.Refresh(*late);
  const AtlasRegion* moved = atlas.Find(*late);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->width, 30);
}

TEST(SpriteAtlas, TwoAtlasesSharingSpritesDoNotPlaceThemOverAndOver) {
  SpriteAtlas a(64), b(64);
  auto s = MakeSprite("shared", 20, 20, 0xffffffffu);
  auto t = MakeSprite("other", 20, 20, 0xffffffffu);
  const AtlasRegion* ra = a.Find(*s);
  const AtlasRegion* rb = b.Find(*t);
  const AtlasRegion* rbs = b.Find(*s);  // s's slot belongs to a
  // A 64 page holds at most nine 20 x 20 pictures, so placing the shared sprite anew in each round
  // would soon raise the page counts.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(a.Find(*s), ra);
    EXPECT_EQ(b.Find(*s), rbs);
    EXPECT_EQ(b.Find(*t), rb);
  }
  EXPECT_EQ(a.PageCount(), 1);
  EXPECT_EQ(b.PageCount(), 1);  // two 20 x 20 pictures fit on one 64 page
}

}  // namespace
}  // namespace engine
