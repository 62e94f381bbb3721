/*
 * Checks how a world's sprites and overlay quads become vertices and draw commands, without any
 * graphics context. The fixture registers sprites and fills a world; FrameBuilder::Build then
 * walks that world, and the tests read back its counts, its post profile and the commands in its
 * batch. SpriteCorners and QuadBatch are also called directly, to check the geometry and the
 * splitting of commands alone. The sprite registry is static state shared by the tests, so the
 * fixture empties it before and after each one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/frame_builder.h"
#include "render_fixtures.h"

namespace engine {
namespace {

// An overlay source standing in for the UI.
class FakeOverlay : public Service, public OverlaySource {
 public:
  std::vector<ScreenQuad> quads;
  void CollectOverlay(std::vector<ScreenQuad>& out, int, int) override {
    out.insert(out.end(), quads.begin(), quads.end());
  }
};

// Corners run clockwise on screen from the top left, with y growing downwards; sprite and colour
// keep their defaults.
ScreenQuad PlainQuad(float x, float y, float size) {
  ScreenQuad q;
  q.corners[0] = {x, y};
  q.corners[1] = {x + size, y};
  q.corners[2] = {x + size, y + size};
  q.corners[3] = {x, y + size};
  return q;
}

class FrameBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    Sprites::Clear();
    for (int i = 0; i < 3; ++i)
      small_[i] =
          &Sprites::Register("batchtest_small" + std::to_string(i), Pixmap(8, 8, 0xffffffffu));
    wide_ = &Sprites::Register("batchtest_wide", Pixmap(40, 40, 0xffffffffu));
    world_ = std::make_unique<World>();
    camera_ = world_->CreateObject("Camera")->AddComponent<Camera>();
  }
  // The world goes first because its renderers hold plain pointers to sprites in the registry.
  void TearDown() override {
    world_.reset();
    Sprites::Clear();
  }
  // The world owns the returned renderer. Depth stays 0, so tests steer what covers what through
  // the order alone.
  SpriteRenderer* Add(const Sprite* s, Vec2 at, int order = 0) {
    auto* r = world_->CreateObject("r")->AddComponent<SpriteRenderer>();
    r->sprite = s;
    r->orderInLayer = order;
    r->transform().SetPosition({at.x, at.y, 0});
    return r;
  }

  std::unique_ptr<World> world_;
  Camera* camera_ = nullptr;
  const Sprite* small_[3] = {};
  const Sprite* wide_ = nullptr;
};

TEST_F(FrameBuilding, ManySpritesAndPlainOverlayQuadsMakeOneDrawPerPage) {
  // The grid spans x from -2 to 1.8 and y from -4 to 4.7, inside the view of 2.8 by 5 units to
  // each side of the centre, so no sprite is skipped.
  for (int i = 0; i < 600; ++i) Add(small_[i % 3], {(i % 20) * 0.2f - 2, (i / 20) * 0.3f - 4});
  auto overlay = std::make_unique<FakeOverlay>();
  overlay->quads = {PlainQuad(10, 10, 50), PlainQuad(100, 10, 50)};
  overlay->quads[0].color = {0, 0, 0, 0.5f};
  world_->AddService(std::move(overlay));
  FrameBuilder builder(1024);
  builder.Build(*world_, 540, 960);
  EXPECT_EQ(builder.SpritesDrawn(), 600);
  EXPECT_EQ(builder.OverlayQuads(), 2);
  ASSERT_EQ(builder.Batch().Commands().size(), 1u);
  // Neither the switching between three sprites nor the overlay's different colours may split the
  // command: 600 sprites and 2 quads.
  EXPECT_EQ(builder.Batch().Commands()[0].quadCount, 602);
}

TEST_F(FrameBuilding, TheBatchBreaksOnlyWhereThePageChanges) {
  FrameBuilder builder(48);  // the wide sprite cannot share a page with the small ones
  Add(small_[0], {0, 0}, 0);
  Add(small_[1], {0, 0}, 1);
  Add(wide_, {0, 0}, 2);
  Add(wide_, {0, 0}, 3);
  Add(small_[2], {0, 0}, 4);
  builder.Build(*world_, 540, 960);
  const auto& cmds = builder.Batch().Commands();
  // The pages run A, A, B, B, A. The last sprite cannot join the first command, though it uses the
  // same page, because it must be drawn over the wide ones.
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].quadCount, 2);
  EXPECT_EQ(cmds[1].quadCount, 2);
  EXPECT_EQ(cmds[2].quadCount, 1);
  EXPECT_NE(cmds[0].page, cmds[1].page);
  EXPECT_EQ(cmds[0].page, cmds[2].page);
}

TEST_F(FrameBuilding, SpritesOffThePictureAreSkipped) {
  Add(small_[0], {0, 0});
  // A sprite is half a unit high, so this one covers 5.05 to 5.55 and misses the picture, while
  // the next covers 4.65 to 5.15.
  Add(small_[0], {0, 5.3f});  // just above the top edge (5 units)
  Add(small_[0], {0, 4.9f});  // straddles it: drawn
  Add(small_[0], {40, 0});
  auto* clear = Add(small_[0], {0, 0});
  clear->color.a = 0;
  FrameBuilder builder(1024);
  builder.Build(*world_, 540, 960);
  // Just the first sprite and the straddling one count; the fully transparent one is skipped
  // although it lies in view.
  EXPECT_EQ(builder.SpritesDrawn(), 2);
}

TEST_F(FrameBuilding, WithoutACameraOnlyTheOverlayDraws) {
  Add(small_[0], {0, 0});
  world_->Destroy(&camera_->object());
  // A frame runs between Destroy and Build so that the world has dealt with the removal. The
  // fixture's camera pointer must not be used from here on.
  world_->RunFrame(1.0f / 60);
  auto overlay = std::make_unique<FakeOverlay>();
  overlay->quads = {PlainQuad(0, 0, 10)};
  world_->AddService(std::move(overlay));
  FrameBuilder builder(1024);
  builder.Build(*world_, 540, 960);
  EXPECT_FALSE(builder.HasCamera());
  EXPECT_EQ(builder.Background(), FrameBuilder::kNoCameraBackground);
  EXPECT_EQ(builder.SpritesDrawn(), 0);
  EXPECT_EQ(builder.OverlayQuads(), 1);
}

TEST_F(FrameBuilding, TheLastEnabledVolumeGivesThePostProfile) {
  auto* a = world_->CreateObject("A")->AddComponent<PostVolume>();
  auto* b = world_->CreateObject("B")->AddComponent<PostVolume>();
  a->profile.colorGrading.saturation = -40;
  b->profile.colorGrading.saturation = 25;
  FrameBuilder builder(1024);
  builder.Build(*world_, 540, 960);
  EXPECT_EQ(builder.Post().colorGrading.saturation, 25);
  b->SetEnabled(false);
  builder.Build(*world_, 540, 960);
  EXPECT_EQ(builder.Post().colorGrading.saturation, -40);
  a->object().SetActive(false);
  builder.Build(*world_, 540, 960);
  // The same builder is used throughout, so each Build has to start from a default profile instead
  // of keeping the last volume's.
  EXPECT_EQ(builder.Post().colorGrading.saturation, 0);
}

TEST_F(FrameBuilding, SpriteCornersFollowPivotPlacementAndFlips) {
  // 8 x 8 texels at 16 per unit: half a unit square.
  auto* r = Add(small_[0], {0, 0});
  // The expected corners belong to the picture's own top left and bottom right, wherever they
  // land. Turned a quarter about its lower left corner, the top left moves from (0, 0.5) to (-0.5,
  // 0); flipped in x, the bottom right moves from (0.5, 0) to (-0.5, 0).
  struct Case {
    const char* what;
    Vec2 pivot, position, scale;
    float rotation;
    bool flipX, flipY;
    Vec2 topLeft, bottomRight;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0, 0}, {1, 1}, 0, false, false, {-0.25f, 0.25f}, {0.25f, -0.25f}},
      {"feet pivot, moved", {0.5f, 0}, {2, 3}, {1, 1}, 0, false, false, {1.75f, 3.5f}, {2.25f, 3}},
      {"scaled", {0, 0}, {0, 0}, {2, 4}, 0, false, false, {0, 2}, {1, 0}},
      {"turned a quarter", {0, 0}, {0, 0}, {1, 1}, 90, false, false, {-0.5f, 0}, {0, 0.5f}},
      {"flipped about the pivot", {0, 0}, {0, 0}, {1, 1}, 0, true, false, {0, 0.5f}, {-0.5f, 0}},
      {"flipped upside down", {0, 0}, {0, 0}, {1, 1}, 0, false, true, {0, -0.5f}, {0.5f, 0}},
  };
  // The pivot belongs to the shared sprite, not to the renderer, so each case has to set it again.
  Sprite& s = const_cast<Sprite&>(*small_[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.pivot = c.pivot;
    r->transform().SetPosition({c.position.x, c.position.y, 0});
    r->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    r->transform().SetRotation(c.rotation);
    r->flipX = c.flipX;
    r->flipY = c.flipY;
    Vec2 corners[4];
    SpriteCorners(*r, corners);
    EXPECT_NEAR(corners[0].x, c.topLeft.x, 1e-5);
    EXPECT_NEAR(corners[0].y, c.topLeft.y, 1e-5);
    EXPECT_NEAR(corners[2].x, c.bottomRight.x, 1e-5);
    EXPECT_NEAR(corners[2].y, c.bottomRight.y, 1e-5);
  }
}

TEST(QuadBatch, TexelRatesMatchTheQuadsScreenSize) {
  QuadBatch batch;
  const Vec2 texels[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // 4 texels over 40 pixels: 0.1 texel per pixel along each axis.
  const Vec2 square[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  batch.Add(0, square, texels, 0);
  // The same turned 45 degrees: each screen axis now crosses both texel axes.
  const float h = 40 / std::sqrt(2.0f);
  const Vec2 diamond[4] = {{0, 0}, {h, h}, {0, 2 * h}, {-h, h}};
  batch.Add(0, diamond, texels, 0);
  // Stretched to 80 pixels wide.
  const Vec2 wide[4] = {{0, 0}, {80, 0}, {80, 40}, {0, 40}};
  batch.Add(1, wide, texels, 0);
  const auto& v = batch.Vertices();
  EXPECT_NEAR(v[0].du, 0.1f, 1e-5);
  EXPECT_NEAR(v[0].dv, 0.1f, 1e-5);
  // Each quad has four vertices, so index 4 starts the diamond. Its u changes by 0.1 / sqrt(2),
  // about 0.071, per pixel along x and again along y; the rate is the sum, about 0.141.
  EXPECT_NEAR(v[4].du, 0.1f * std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(v[8].du, 0.05f, 1e-5);
  EXPECT_NEAR(v[8].dv, 0.1f, 1e-5);
  EXPECT_EQ(batch.Commands().size(), 2u);
}

TEST(QuadBatch, ACommandEndsAtTheSixteenBitIndexLimit) {
  QuadBatch batch;
  const Vec2 c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The page stays the same, so only the limit can split the batch. A 16-bit index reaches 65,536
  // vertices, which is 16,384 quads of four.
  for (int i = 0; i < QuadBatch::kMaxQuadsPerCommand + 5; ++i) batch.Add(0, c, c, 0);
  ASSERT_EQ(batch.Commands().size(), 2u);
  EXPECT_EQ(batch.Commands()[1].firstQuad, QuadBatch::kMaxQuadsPerCommand);
  EXPECT_EQ(batch.Commands()[1].quadCount, 5);
}

}  // namespace
}  // namespace engine
