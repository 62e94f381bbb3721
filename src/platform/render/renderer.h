// The renderer service: each frame, in the world's render phase, it draws the main camera's
// background, every sprite renderer (sorted by sorting layer, orderInLayer, creation order),
// then the overlay quads of every OverlaySource service (the UI) in service order, into an
// off-screen picture; the post pass then puts that picture, letterboxed at 9:16, into the
// window. Sprite pictures live in texture pages, so the batch breaks only on a page change.
// Presenting (swapping buffers) is the backend's business: the finished picture can be
// read back until then.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_util.h"
#include "platform/render/pixmap.h"
#include "platform/render/post_pass.h"
#include "platform/render/render_surface.h"
#include "platform/render/view.h"

namespace engine {

struct RendererOptions {
  // Texture page side, lowered to what the GPU allows. The game's sprites fit one page of 1024:
  // a first page that size is a quarter of the memory to clear and upload before the first
  // picture.
  int pageSize = 1024;
  // Use OES_standard_derivatives when the context has it (else texel rates per vertex).
  bool useDerivatives = true;
  Color barColor{0.02f, 0.02f, 0.03f, 1};  // the letterbox bars
};

struct RenderStats {
  int drawCalls = 0;       // every draw of the frame, the post pass included
  int batchDrawCalls = 0;  // draws of sprites and overlay quads
  int sprites = 0;
  int overlayQuads = 0;
  int pages = 0;
  int pageUploads = 0;  // texture uploads this frame (new or changed pages)
};

class Renderer : public Service {
 public:
  // Null, with the reason in *error, when the GL resources cannot be made.
  static std::unique_ptr<Renderer> Create(std::shared_ptr<RenderSurface> surface,
                                          std::string* error, RendererOptions options = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Phase 1: takes the window's current size, so the frame's logic sees the right Screen.
  void PollInput() override;
  // Phase 9: draws the frame.
  void Render() override;

  // The finished picture of the last frame drawn, top row first; false when none was drawn.
  // Valid only until the backend presents it.
  bool ReadPicture(Pixmap* out);
  // Frames drawn so far (the backend presents when this moves).
  long long FramesDrawn() const { return framesDrawn_; }
  const RenderStats& LastFrame() const { return stats_; }
  // Where the picture sits in the drawable area.
  PixelRect Picture() const { return picture_; }
  bool UsesDerivatives() const { return derivatives_; }
  // Copies a sprite's changed picture to its page again (a font page that gained glyphs).
  void SpriteChanged(const Sprite& sprite) { builder_.Atlas().Refresh(sprite); }
  const FrameBuilder& Builder() const { return builder_; }

 private:
  Renderer(std::shared_ptr<RenderSurface> surface, RendererOptions options, int pageSize);
  bool Init(std::string* error);
  void UpdatePicture();
  void UploadPages();
  void DrawBatch();

  std::shared_ptr<RenderSurface> surface_;
  RendererOptions options_;
  FrameBuilder builder_;
  PostPass post_;
  GLint defaultFramebuffer_ = 0;
  GLuint program_ = 0;
  GLint uPixelToClip_ = -1, uPage_ = -1, uPageTexel_ = -1;
  GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
  std::vector<GLuint> pageTextures_;
  bool derivatives_ = false;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  PixelRect picture_;
  long long framesDrawn_ = 0;
  bool pictureReady_ = false;
  RenderStats stats_;
  std::string lastGlError_;
};

}  // namespace engine
