// The full-screen pass over the finished scene: chromatic aberration, colour grading
// (saturation, contrast, tint) and the vignette, from the frame's post profile; and the
// backdrop that fills the bars around a picture narrower or shorter than the window.
#pragma once

#include <string>

#include "platform/render/components.h"
#include "platform/render/gl_util.h"

namespace engine {

// The shader's numbers for a profile; plain maths, exposed for tests.
struct PostUniforms {
  float aberration = 0;  // texture offset at the picture's edge; 0: none
  float saturation = 1;  // 0 grey, 1 as drawn, 2 doubled
  float contrast = 1;    // 1 as drawn
  Color tint{1, 1, 1, 1};
  Color vignetteColor{0, 0, 0, 0};           // alpha 0: no vignette
  float vignetteStart = 2, vignetteEnd = 3;  // 0 centre .. 1 corner
};
PostUniforms PostUniformsOf(const PostProfile& profile);

class PostPass {
 public:
  PostPass() = default;
  PostPass(const PostPass&) = delete;
  PostPass& operator=(const PostPass&) = delete;
  ~PostPass();

  bool Init(std::string* error);
  // Drops the GL names without deleting them (their context is gone); Init makes new ones.
  void Forget();
  // Binds the off-screen picture of that size as the target (made or resized as needed).
  void BeginScene(int width, int height);
  // Draws the scene through the effects into the bound framebuffer and viewport.
  void Draw(const PostProfile& profile);
  // Fills the bound viewport with the backdrop's bricks, `pixel` framebuffer pixels to one
  // art pixel, in the two colours.
  void DrawBackdrop(Color mortar, Color brick, float pixel);

 private:
  void ReleaseTarget();
  GLuint program_ = 0;
  GLuint backdrop_ = 0;
  GLint uMortar_ = -1, uBrick_ = -1, uPixel_ = -1;
  GLuint quad_ = 0;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  int width_ = 0, height_ = 0;
  GLint uScene_ = -1, uAberration_ = -1, uSaturation_ = -1, uContrast_ = -1, uTint_ = -1,
        uVignetteColor_ = -1, uVignetteRange_ = -1;
};

}  // namespace engine
