// The CPU half of a frame, without any GL: which sprite renderers draw and in what order,
// their quads (world size around the pivot, position, z rotation, lossy scale, flips,
// colour), the overlay quads of the UI after them, and the post profile of the frame. The
// post effects apply to the world's quads only; the UI's are drawn over the finished picture.
#pragma once

#include <vector>

#include "platform/core/world.h"
#include "platform/render/atlas.h"
#include "platform/render/components.h"
#include "platform/render/quad_batch.h"
#include "platform/render/screen_quad.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/view.h"

namespace engine {

// Every sprite renderer of the world that draws (enabled, on an active object, with a
// sprite), back to front: sorting layer, then orderInLayer, then creation order.
void CollectSprites(const World& world, const SortingLayers& layers,
                    std::vector<const SpriteRenderer*>* out);

// The four corners of a sprite renderer's quad in world units: top-left, top-right,
// bottom-right, bottom-left of the picture as drawn (before flips), widened by the given
// margins in texels on every side.
void SpriteCorners(const SpriteRenderer& r, Vec2 out[4], float marginU = 0, float marginV = 0);

class FrameBuilder {
 public:
  explicit FrameBuilder(int pageSize = 2048, int maxPageSize = 4096);

  // Builds the frame of the current world for a picture of the given size.
  void Build(World& world, int width, int height);

  const QuadBatch& Batch() const { return batch_; }
  SpriteAtlas& Atlas() { return atlas_; }
  const SpriteAtlas& Atlas() const { return atlas_; }
  Color Background() const { return background_; }
  bool HasCamera() const { return hasCamera_; }
  const PostProfile& Post() const { return post_; }
  int SpritesDrawn() const { return spritesDrawn_; }
  int OverlayQuads() const { return overlayQuads_; }
  // The batch's quads before this one are the world's, from it on the UI's.
  int OverlayFirstQuad() const { return overlayFirstQuad_; }

  // Sky colour when the scene has no camera.
  static constexpr Color kNoCameraBackground{0.05f, 0.04f, 0.06f, 1};

 private:
  void AddSprite(const SpriteRenderer& r, const CameraView& view);
  void AddOverlay(const ScreenQuad& q);

  SpriteAtlas atlas_;
  QuadBatch batch_;
  std::vector<const SpriteRenderer*> sorted_;
  std::vector<ScreenQuad> overlay_;
  Color background_ = kNoCameraBackground;
  bool hasCamera_ = false;
  PostProfile post_;
  int width_ = 0, height_ = 0;
  int spritesDrawn_ = 0;
  int overlayQuads_ = 0;
  int overlayFirstQuad_ = 0;
};

}  // namespace engine
