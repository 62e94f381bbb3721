#include "platform/render/frame_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_lists.h"

namespace engine {
namespace {

// Layer, order in layer and creation order packed into one number that sorts the same way:
// 8 bits of layer, 16 of order (orders beyond +-32767 sort as the nearest end), 40 of
// creation order.
struct SortKey {
  std::uint64_t key;
  const SpriteRenderer* renderer;
  bool operator<(const SortKey& o) const { return key < o.key; }
};

std::uint64_t PackKey(int layer, int order, std::uint64_t created) {
  const auto l = static_cast<std::uint64_t>(std::clamp(layer, 0, 255));
  const auto o = static_cast<std::uint64_t>(std::clamp(order, -32768, 32767) + 32768);
  return (l << 56) | (o << 40) | (created & ((std::uint64_t{1} << 40) - 1));
}

}  // namespace

void CollectSprites(const World& world, const SortingLayers& layers,
                    std::vector<const SpriteRenderer*>* out) {
  thread_local std::vector<SortKey> keys;
  keys.clear();
  for (const SpriteRenderer* r : RenderLists::Sprites()) {
    if (!r->sprite || r->object().GetWorld() != &world || !r->IsActiveAndEnabled()) continue;
    keys.push_back({PackKey(r->LayerIndex(layers), r->orderInLayer, r->CreationOrder()), r});
  }
  std::sort(keys.begin(), keys.end());
  out->clear();
  for (const SortKey& k : keys) out->push_back(k.renderer);
}

void SpriteCorners(const SpriteRenderer& r, Vec2 out[4], float marginU, float marginV) {
  const Sprite& s = *r.sprite;
  const Vec2 size = s.WorldSize();
  const float mx = marginU / s.pixelsPerUnit, my = marginV / s.pixelsPerUnit;
  const float left = -s.pivot.x * size.x - mx, bottom = -s.pivot.y * size.y - my;
  const float right = left + size.x + 2 * mx, top = bottom + size.y + 2 * my;
  const Vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const Transform& t = r.transform();
  const Vec3 scale = t.LossyScale();
  const Vec2 position = t.Parent() ? t.Position().xy() : t.LocalPosition().xy();
  const float rotation = t.Rotation();
  // Flips mirror about the pivot, like a negative scale.
  const float sx = r.flipX ? -scale.x : scale.x;
  const float sy = r.flipY ? -scale.y : scale.y;
  if (rotation == 0) {
    for (int i = 0; i < 4; ++i) out[i] = position + Vec2{local[i].x * sx, local[i].y * sy};
    return;
  }
  // One sine and cosine for the four corners.
  const float rad = rotation * kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
  for (int i = 0; i < 4; ++i) {
    const Vec2 v{local[i].x * sx, local[i].y * sy};
    out[i] = position + Vec2{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
  }
}

FrameBuilder::FrameBuilder(int pageSize, int maxPageSize) : atlas_(pageSize, maxPageSize) {
  // A busy screen's worth, so that the first crowded frame does not grow them.
  sorted_.reserve(2048);
  overlay_.reserve(4096);
}

void FrameBuilder::Build(World& world, int width, int height) {
  batch_.Clear();
  width_ = width;
  height_ = height;
  spritesDrawn_ = 0;
  overlayQuads_ = 0;

  Camera* camera = Camera::Main();
  hasCamera_ = camera != nullptr;
  background_ = camera ? camera->backgroundColor : kNoCameraBackground;
  background_.a = 1;
  if (camera) {
    const CameraView view = ViewOf(*camera, width, height);
    CollectSprites(world, SortingLayers::Game(), &sorted_);
    for (const SpriteRenderer* r : sorted_) AddSprite(*r, view);
  }

  overlayFirstQuad_ = batch_.QuadCount();
  world.ForEachService([&](Service& s) {
    if (auto* source = TypeCast<OverlaySource>(&s)) {
      overlay_.clear();
      source->CollectOverlay(overlay_, width, height);
      for (const ScreenQuad& q : overlay_) AddOverlay(q);
    }
  });

  const PostVolume* volume = PostVolume::Active();
  post_ = volume ? volume->profile : PostProfile{};
}

void FrameBuilder::AddSprite(const SpriteRenderer& r, const CameraView& view) {
  if (r.color.a <= 0) return;
  const AtlasRegion* region = atlas_.Find(*r.sprite);
  if (!region) return;
  // Widen the quad into the transparent texel around the picture by about one screen pixel
  // (at most half a texel, so no neighbour is sampled): the silhouette's edge then blends
  // on both sides instead of stepping, and does not crawl while the sprite turns.
  const Vec3 scale = r.transform().LossyScale();
  const float pixelsPerTexel = view.PixelsPerUnit() / r.sprite->pixelsPerUnit;
  auto margin = [&](float s) {
    const float ppt = std::fabs(s) * pixelsPerTexel;
    // 1 / ppt texels are one screen pixel: at 4 pixels per texel the margin is 0.25. At 2 or fewer
    // it stays at half a texel, which also keeps a zero scale from dividing by zero.
    return ppt > 2.0f ? 1.0f / ppt : 0.5f;
  };
  const float mu = margin(scale.x), mv = margin(scale.y);
  Vec2 world[4];
  SpriteCorners(r, world, mu, mv);
  Vec2 px[4];
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int i = 0; i < 4; ++i) {
    px[i] = view.WorldToPixel(world[i]);
    minX = std::min(minX, px[i].x);
    maxX = std::max(maxX, px[i].x);
    minY = std::min(minY, px[i].y);
    maxY = std::max(maxY, px[i].y);
  }
  if (maxX < 0 || maxY < 0 || minX > width_ || minY > height_) return;  // off the picture
  // The texels grow by the same margins as the corners, so the picture itself keeps its size and
  // place.
  const float x0 = region->x - mu, y0 = region->y - mv;
  const float x1 = region->x + region->width + mu, y1 = region->y + region->height + mv;
  const Vec2 texels[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  batch_.Add(region->page, px, texels, PremultipliedRGBA(r.color));
  ++spritesDrawn_;
}

void FrameBuilder::AddOverlay(const ScreenQuad& q) {
  if (q.color.a <= 0) return;
  Vec2 texels[4];
  int page;
  if (q.sprite) {
    const AtlasRegion* region = atlas_.Find(*q.sprite);
    if (!region) return;
    page = region->page;
    auto at = [&](float u, float v) {
      return Vec2{region->x + u * region->width, region->y + v * region->height};
    };
    texels[0] = at(q.uvMin.x, q.uvMin.y);
    texels[1] = at(q.uvMax.x, q.uvMin.y);
    texels[2] = at(q.uvMax.x, q.uvMax.y);
    texels[3] = at(q.uvMin.x, q.uvMax.y);
  } else {
    // Plain quads use the white block that every page has, so they keep the current page.
    page = batch_.CurrentPage();
    // CurrentPage is -1 while the batch is empty, as when no sprite was drawn before the first
    // plain quad.
    if (page < 0) page = atlas_.AnyPage();
    for (Vec2& t : texels) t = SpriteAtlas::WhiteTexel();
  }
  batch_.Add(page, q.corners, texels, PremultipliedRGBA(q.color));
  ++overlayQuads_;
}

}  // namespace engine
