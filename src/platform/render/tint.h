// What the animator and effects can change on a visual without knowing its kind: its colour
// (with opacity) and its sprite. Sprite renderers, UI images and UI texts offer these.
#pragma once

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color c) = 0;
};

class SpriteTarget {
 public:
  virtual ~SpriteTarget() = default;
  virtual const Sprite* GetSprite() const = 0;
  virtual void SetSprite(const Sprite* s) = 0;
};

}  // namespace engine
