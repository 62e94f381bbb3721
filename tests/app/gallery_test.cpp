// The art gallery: its contact-sheet layout on its own, and the gallery scene rendered by the
// game binary at a chosen picture size.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gallery/art_gallery.h"
#include "app/gallery/gallery_layout.h"
#include "platform/animation/controller.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/render/sprite.h"
#include "test_support.h"

namespace app::gallery {
namespace {

// A pixel box covering x up to but not including x + w, and likewise in y. The strict comparisons
// let boxes touch: {0,0,5,5} and {5,0,5,5} share an edge but don't overlap, since 5 < 5 is false.
struct Rect {
  int x, y, w, h;
  bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

class GalleryLayoutTest : public ::testing::Test {
 protected:
  // The fixture owns each sprite through a unique_ptr, so the raw pointers held by the sections
  // stay valid when the vector grows, and until the test ends.
  const engine::Sprite* MakeSprite(std::string name, int w, int h) {
    auto s = std::make_unique<engine::Sprite>();
    s->name = std::move(name);
    s->image = engine::Pixmap(w, h);
    sprites_.push_back(std::move(s));
    return sprites_.back().get();
  }

  // A title, a sheet of sprites of mixed sizes and long names, and a controller whose states
  // have frames, a captioned sprite-track strip, or only a note.
  std::vector<GallerySection> Sample() {
    std::vector<GallerySection> out;
    out.push_back({"Sprites", "12 in 1 sheet", true, {}});
    // This reference is good only until the next emplace_back on `out`, which may move the
    // sections; the sheet must be filled before `anim` is added.
    GallerySection& sheet = out.emplace_back();
    sheet.heading = "characters/hero";
    // Cycled with i % 6, so each size occurs twice: sprites 1 and 7 are both 24x24.
    const int sizes[][2] = {{18, 18}, {24, 24}, {3, 3}, {96, 24}, {48, 48}, {16, 6}};
    for (int i = 0; i < 12; ++i) {
      const auto& sz = sizes[i % 6];
      GalleryBlock& b = sheet.blocks.emplace_back();
      // The index keeps labels unique, and the sprite takes the same name, which is how the test
      // below pairs a placed sprite with its placed text.
      b.label = "hero_walk_noweapon_" + std::to_string(i);
      b.labelBelow = true;
      b.strips.push_back({"", {MakeSprite(b.label, sz[0], sz[1])}});
    }
    GallerySection& anim = out.emplace_back();
    anim.heading = "Hero";
    anim.detail = "characters/Hero";
    GalleryBlock fire{"Player_Fire", "3 frames, 20 fps", false, {}, "", false};
    fire.strips.push_back({"", {MakeSprite("f0", 18, 18), MakeSprite("f1", 18, 18)}});
    fire.strips.push_back({"WeaponPivot/Muzzle", {MakeSprite("m0", 16, 14)}});
    anim.blocks.push_back(fire);
    anim.blocks.push_back({"Idle", "1.2 s, loops", false, {}, "position, scale, alpha", false});
    return out;
  }

  GalleryFont font_{12, 9, [](std::string_view t) { return static_cast<int>(t.size()) * 5; }};

 private:
  std::vector<std::unique_ptr<engine::Sprite>> sprites_;
};

TEST_F(GalleryLayoutTest, EverythingIsPlacedOnceInsideThePictureWithoutOverlaps) {
  const auto sections = Sample();
  const GalleryLayout l = FitGalleryLayout(sections, 600, 1066, font_);
  ASSERT_TRUE(l.fits);
  EXPECT_LE(l.width, 600);
  EXPECT_LE(l.height, 1066);
  // Twelve from the sheet, then two fire frames and one muzzle frame; the title and the note-only
  // Idle state add none.
  EXPECT_EQ(l.sprites.size(), 12u + 3u);

  std::vector<Rect> boxes;
  for (const PlacedSprite& p : l.sprites) {
    EXPECT_EQ(p.width, p.sprite->image.width * l.scale.sprite) << p.sprite->name;
    EXPECT_EQ(p.height, p.sprite->image.height * l.scale.sprite) << p.sprite->name;
    boxes.push_back({p.x, p.y, p.width, p.height});
  }
  std::map<std::string, Rect> labels;
  for (const PlacedText& t : l.texts) {
    EXPECT_EQ(t.height, 12 * t.pixel) << t.text;
    boxes.push_back({t.x, t.y, t.width, t.height});
    labels[t.text] = boxes.back();
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Rect& r = boxes[i];
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 600 && r.y + r.h <= 1066) << i;
    // Starting at i + 1 compares each pair once and never a box with itself.
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(r.Overlaps(boxes[j])) << i << " and " << j;
  }
  // A sprite stands on its own name, centred over it; the sprites of a row share a baseline.
  std::map<int, std::vector<int>> bottomsByLabelLine;
  for (const PlacedSprite& p : l.sprites) {
    auto it = labels.find(p.sprite->name);
    if (it == labels.end()) continue;  // animation frames carry no names of their own
    const Rect& name = it->second;
    EXPECT_LT(p.y + p.height, name.y + 1) << p.sprite->name;
    // Halving odd widths in integers can shift a centre by one pixel: a 3 wide sprite at x = 58
    // has its centre at 59, while a 100 wide name at x = 10 has its at 60.
    EXPECT_LE(std::abs((p.x + p.width / 2) - (name.x + name.w / 2)), 1) << p.sprite->name;
    // Names with the same top edge belong to one row, so that edge serves as the row's key.
    bottomsByLabelLine[name.y].push_back(p.y + p.height);
  }
  for (const auto& [line, bottoms] : bottomsByLabelLine)
    for (int b : bottoms) EXPECT_EQ(b, bottoms.front()) << "row at " << line;
}

TEST_F(GalleryLayoutTest, TakesTheLargestScalesThatFitAndSaysWhenNothingDoes) {
  const auto sections = Sample();
  int previous = 0;  // how large the names are next to the art
  for (int width : {400, 600, 900, 1400, 2400}) {
    SCOPED_TRACE(width);
    const int height = width * 16 / 9;
    const GalleryLayout l = FitGalleryLayout(sections, width, height, font_);
    ASSERT_TRUE(l.fits);
    // Text scale counts double, and the smaller side decides: art 3 with names 1 gives 2, art 3
    // with names 2 gives 3.
    const int balance = std::min(l.scale.sprite, 2 * l.scale.text);
    EXPECT_GE(balance, previous) << "a larger picture never gets smaller names or art";
    previous = balance;
    // Neither larger art nor larger names would have fitted at the same balance.
    const GalleryScale larger[] = {{l.scale.sprite + 1, l.scale.text},
                                   {l.scale.sprite, l.scale.text + 1}};
    for (GalleryScale s : larger) {
      // Scales past 8 for art or 4 for names are left out of the comparison; the other candidate
      // may still be in range, hence continue and not break.
      if (s.sprite > 8 || s.text > 4) continue;
      EXPECT_FALSE(LayoutGallery(sections, s, width, height, font_).fits)
          << s.sprite << "x art, " << s.text << "x names";
    }
  }
  // The loop would also accept a balance that never grew, so this demands real growth by the
  // widest picture.
  EXPECT_GT(previous, 2);
  // When nothing fits, the result still holds the layout at the smallest scales, and its height
  // tells how much room that would take.
  const GalleryLayout tiny = FitGalleryLayout(sections, 120, 200, font_);
  EXPECT_FALSE(tiny.fits);
  EXPECT_EQ(tiny.scale.sprite, 1);
  EXPECT_EQ(tiny.scale.text, 1);
  EXPECT_GT(tiny.height, 200);
}

// PNG width and height from the file's header; 0 when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // A file shorter than 24 bytes sets the stream's fail state, so it also yields {0, 0}.
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // PNG stores numbers with the high byte first: 00 00 04 38 is 4 * 256 + 56 = 1080. Widening
  // before the shift keeps a high byte of 128 or more from overflowing int.
  auto be = [&](int at) {
    return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 |
           std::uint32_t(h[at + 2]) << 8 | h[at + 3];
  };
  return {be(16), be(20)};
}

TEST(ArtGalleryScene, RendersEverySpriteAndStateAtTheChosenSize) {
  const std::string dir = testing_support::MakeTempDir();
  const std::string shot = dir + "/gallery.png";
  std::string out, err;
  const int code =
      testing_support::RunGameBinary({"--headless", "--scene", "ArtGallery", "--size", "1080x2400",
                                      "--frames", "2", "--screenshot", shot, "--data-dir", dir},
                                     &out, &err);
  // Only exit code 1 together with this message counts as a machine that can't draw; any other
  // failure reaches the assertion below.
  if (code == 1 && err.find("Cannot draw") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << err;
  ASSERT_EQ(code, 0) << err;
  EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
  EXPECT_EQ(err.find("[warning]"), std::string::npos) << err;
  EXPECT_NE(err.find("[info] Art gallery: "), std::string::npos) << err;
  // The size must be read before the directory holding the screenshot is removed.
  const auto [w, h] = PngSize(shot);
  EXPECT_EQ(w, 1080u);
  EXPECT_EQ(h, 2400u);
  std::filesystem::remove_all(dir);
}

// A resized window gets a new sheet in place of the old one, not a second one over it.
TEST(ArtGalleryScene, LaysItselfOutAgainWhenThePictureChangesSize) {
  engine::Assets::ResetRoots();
  testing_support::LogCapture log;
  {
    // The inner scope destroys the world, and the animators in it, before the templates and
    // controllers are cleared at the end.
    engine::World world;
    engine::InstallSceneLoading(world);
    // Set before loading, so that the first sheet is laid out for this size and the later change
    // is a true resize.
    engine::Screen::SetSize(540, 960);
    ASSERT_TRUE(world.LoadSceneNow("ArtGallery"));
    testing_support::RunFrames(world, 1);
    auto* gallery = world.FindByPath("Gallery")->GetComponent<ArtGallery>();
    auto* camera = world.FindByPath("Main Camera")->GetComponent<engine::Camera>();
    EXPECT_EQ(gallery->SpritesShown(), static_cast<int>(engine::Sprites::All().size()));
    EXPECT_GT(gallery->StatesShown(), 30);
    const std::size_t objects = world.ObjectCount();
    // orthographicSize is half the visible height in world units, so a value of 48 would mean 960
    // / 96 = 10 pixels per unit.
    const float pixelsPerUnit = 960 / (2 * camera->orthographicSize);

    engine::Screen::SetSize(2160, 3840);
    testing_support::RunFrames(world, 2);
    // A second sheet laid over the first would raise the count.
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_GT(3840 / (2 * camera->orthographicSize), pixelsPerUnit) << "larger art";
  }
  // The screen size is shared static state that outlives the world, so it is put back for later
  // tests.
  engine::Screen::SetSize(540, 960);
  EXPECT_EQ(log.Count("[error]"), 0) << log.Joined();
  // One line for the first layout and one for the resize; a third would mean a needless extra
  // layout.
  EXPECT_EQ(log.Count("[info] Art gallery: "), 2) << log.Joined();
  engine::Templates::Clear();
  engine::AnimatorController::Clear();
}

}  // namespace
}  // namespace app::gallery
