// The renderer service: each frame, in the world's render phase, it draws the main camera's
// background, every sprite renderer (sorted by sorting layer, orderInLayer, creation order),
// into an off-screen picture; the post pass then puts that picture into the window (all of it
// for a portrait window, else centred on a backdrop of cellar bricks, see PictureRect), and the
// overlay quads of every OverlaySource service (the UI) are drawn over it in service order,
// untouched by the post effects. Sprite pictures live in texture pages, so the batch breaks only on
// a page change (and once where the world's quads end). Presenting (swapping buffers) is the
// backend's business: the finished picture can be read back until then. After each frame drawn,
// every PictureReader service of the world gets its turn to read it (the screen recorder).
#pragma once

#include <memory>
#include <optional>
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

// How BeginScaledRead's picture comes back without stalling the frame.
enum class ReadBack {
  // GL ES 3 and WebGL 2: copied into a pixel buffer on the GPU, read once its fence passed.
  kPixelBuffer,
  // A software rasterizer copies into a pixel buffer at once, waiting for every draw queued:
  // there the small framebuffer itself is read once its fence passed.
  kAfterFence,
  // GL ES 2 has no fences: read two frames later, when the GPU is done with it.
  kFramesLater,
};

struct RendererOptions {
  // Texture page side, lowered to what the GPU allows. The game's sprites fit one page of 1024:
  // a first page that size is a quarter of the memory to clear and upload before the first
  // picture.
  int pageSize = 1024;
  // Use OES_standard_derivatives when the context has it (else texel rates per vertex).
  bool useDerivatives = true;
  // The bars beside a picture that does not fill the window: bricks of these two colours, or
  // plain barColor when backdrop is off.
  bool backdrop = true;
  Color barColor{0.086f, 0.059f, 0.078f, 1};  // the outline colour, also the mortar
  Color brickColor{0.18f, 0.149f, 0.188f, 1};
  // Draw a frame only when a PictureReader wants it (a headless run that only records).
  bool drawOnlyForReaders = false;
  // How BeginScaledRead reads back; unset, the best way the context has. One that needs
  // GL ES 3 falls back to kFramesLater on a GL ES 2 context.
  std::optional<ReadBack> readBack;
  // The most pixels the world is drawn with before the post pass (0: no limit). A phone's
  // screen has more than its GPU fills sixty times a second, twice over (the world, then the
  // post effects): past this the world is drawn smaller and the post pass stretches it over
  // the picture, while the UI keeps every pixel. About a 2x phone's picture.
  int maxScenePixels = 1'600'000;
};

class Renderer;

// A service that reads finished pictures (the screen recorder).
class PictureReader {
 public:
  virtual ~PictureReader() = default;
  // True while it takes pictures at all: a headless run makes a hidden picture only then.
  virtual bool WantsPictures() const = 0;
  // True when it wants the picture of the frame being drawn.
  virtual bool WantsPictureNow() const = 0;
  // Called after a frame was drawn, while ReadScaledPicture can read it.
  virtual void PictureDrawn(Renderer& renderer) = 0;
  // Called at the start of a later frame when a picture asked for with BeginScaledRead
  // has arrived (TakeScaledRead gives it).
  virtual void PictureArrived(Renderer& /*renderer*/) {}
};

// A service that makes the renderer once a reader first wants pictures (a headless run that
// keeps the recorder's pictures); until then the readers wait for it.
class RendererOnDemand : public Service {};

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
  // The last frame's picture drawn again at another size, top row first (its post effects
  // are redrawn into a small framebuffer, so only that many pixels travel back from the GPU).
  // A picture of another shape gives its middle, never squeezed. out keeps its storage when
  // it has that size already. False when no frame was drawn.
  bool ReadScaledPicture(int width, int height, Pixmap* out);
  // The same picture without waiting for the GPU, which a synchronous read does (on a phone
  // or in a browser, for longer than the frame): it is redrawn small now and arrives in a
  // later frame, when the readers hear of it through PictureArrived. One read travels at a
  // time: false when another owner's read is on its way, or nothing was drawn. A read of the
  // same owner still on its way is dropped.
  bool BeginScaledRead(int width, int height, const void* owner);
  // Moves the arrived picture into *out (top row first; out keeps its storage when it has the
  // size); false while it travels or when it is not owner's.
  bool TakeScaledRead(const void* owner, Pixmap* out);
  // Waits for owner's read on its way and moves it into *out; false when there is none.
  bool FinishScaledRead(const void* owner, Pixmap* out);
  // Forgets owner's read (an owner going away).
  void DropScaledRead(const void* owner);
  ReadBack ReadBackPath() const { return readBack_; }
  // Frames drawn so far (the backend presents when this moves).
  long long FramesDrawn() const { return framesDrawn_; }
  const RenderStats& LastFrame() const { return stats_; }
  // Where the picture sits in the drawable area.
  PixelRect Picture() const { return picture_; }
  // The size the world was last drawn at before its post effects (see maxScenePixels).
  int SceneWidth() const { return sceneWidth_; }
  int SceneHeight() const { return sceneHeight_; }
  bool UsesDerivatives() const { return derivatives_; }
  // The GL context was lost (a browser may drop it at any time): nothing is drawn until it
  // is restored.
  void ContextLost();
  // The context is back, empty: makes every GL resource again (shaders, buffers, the
  // off-screen picture, every texture page from the pages' own copies). False, with the
  // reason, when that fails; drawing stays off then.
  bool ContextRestored(std::string* error);
  bool HasContext() const { return !contextLost_; }
  // Frames between two checks for GL errors (1: every frame). WebGL answers each check with a
  // round trip to the GPU process, which costs more than the whole frame.
  void SetErrorCheckInterval(int frames) { errorCheckInterval_ = frames < 1 ? 1 : frames; }
  // Copies a sprite's changed picture to its page again (a font page that gained glyphs).
  void SpriteChanged(const Sprite& sprite) { builder_.Atlas().Refresh(sprite); }
  const FrameBuilder& Builder() const { return builder_; }

 private:
  Renderer(std::shared_ptr<RenderSurface> surface, RendererOptions options, int pageSize);
  bool Init(std::string* error);
  void UpdatePicture();
  void UploadPages();
  void DrawBars();
  // Sends the frame's vertices to the GPU, then draws the batch's quads [from, to).
  void UploadBatch();
  // pixelsPerFragment: picture pixels a fragment covers (above 1 in a world drawn smaller).
  void DrawQuads(int from, int to, float pixelsPerFragment = 1);
  template <typename F>
  static void ForEachReader(World& world, F&& f);
  bool WantedByReaders(World& world) const;
  void HandToReaders(World& world);
  // The window's framebuffer, with the viewport on the picture.
  void BindPicture();
  // The scaled picture drawn into its framebuffer, which is left bound; false when it cannot
  // be made.
  bool DrawScaled(int width, int height);
  // Copies the scaled framebuffer (or the pixel buffer) into *out, top row first.
  void ReadScaledRows(Pixmap* out, bool fromPixelBuffer);
  // The read on its way, once its picture is there (waiting for it or not): into arrived_.
  bool Collect(bool wait);
  // Checks on the read on its way; when it has arrived, tells the readers.
  void PollScaledRead(World& world);
  void ForgetScaledRead();

  std::shared_ptr<RenderSurface> surface_;
  RendererOptions options_;
  FrameBuilder builder_;
  PostPass post_;
  GLint defaultFramebuffer_ = 0;
  // The small picture of ReadScaledPicture.
  GLuint scaledTexture_ = 0, scaledFramebuffer_ = 0;
  int scaledWidth_ = 0, scaledHeight_ = 0;
  // The scaled read on its way (BeginScaledRead).
  enum class ScaledRead { kNone, kTravelling, kArrived };
  ScaledRead scaledRead_ = ScaledRead::kNone;
  const void* readOwner_ = nullptr;
  ReadBack readBack_ = ReadBack::kFramesLater;
  long long readFrame_ = 0;  // framesDrawn_ after the frame that began the read
  GLuint packBuffer_ = 0;
  std::size_t packBytes_ = 0;
  void* readFence_ = nullptr;  // a GLsync (a GL ES 3 type)
  Pixmap arrived_;
  GLuint program_ = 0;
  GLint uPixelToClip_ = -1, uPage_ = -1, uPageTexel_ = -1, uRateScale_ = -1;
  GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
  std::vector<GLuint> pageTextures_;
  std::vector<std::uint32_t> staging_;  // a narrow changed part of a page, for its upload
  bool derivatives_ = false;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  PixelRect picture_;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  long long framesDrawn_ = 0;
  bool pictureReady_ = false;
  bool contextLost_ = false;
  int errorCheckInterval_ = 1;
  RenderStats stats_;
  std::string lastGlError_;
};

}  // namespace engine
