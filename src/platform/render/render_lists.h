// The renderer's lists of enabled sprite renderers, cameras and post volumes, kept by the
// components' OnEnable / OnDisable so that a frame never scans every object. The lists span
// every world alive; readers filter by the object's world. Cameras and volumes are kept in
// creation order (there are few); sprite renderers in no order (the renderer sorts them).
#pragma once

#include <vector>

#include "platform/render/components.h"

namespace engine {

struct RenderLists {
  static const std::vector<SpriteRenderer*>& Sprites();
  static const std::vector<Camera*>& Cameras();
  static const std::vector<PostVolume*>& Volumes();

  static void Add(SpriteRenderer* c);
  static void Remove(SpriteRenderer* c);
  static void Add(Camera* c);
  static void Remove(Camera* c);
  static void Add(PostVolume* c);
  static void Remove(PostVolume* c);
};

}  // namespace engine
