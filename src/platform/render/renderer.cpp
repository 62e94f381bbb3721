/*
 * Draws a frame of the current world through GL and hands the finished picture to services that
 * read it, at full size or scaled. Create makes the context current and runs Init; after that
 * Render builds the quads, uploads changed atlas pages and one vertex buffer, draws the world off
 * screen, passes it through the post effects into the window and lays the UI on top. The scaled
 * reads redraw from that same batch and scene, so they need the last frame to be complete, which
 * pictureReady_ records. An asynchronous read goes from BeginScaledRead through Collect to
 * TakeScaledRead, with one slot shared by all owners. ContextLost and ContextRestored drop the GL
 * names and rebuild them.
 */
#include "platform/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/core/log.h"
#include "platform/render/shaders.h"

#ifdef __EMSCRIPTEN__
// WebGL 2 maps no buffer for reading: it copies the buffer out instead.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

namespace engine {

// Returns null with a message in `error`, which must not be null itself. The context has to be
// current before the first GL query, and the constructor's own query relies on that too. If Init
// fails halfway, the destructor deletes whatever names were made by then.
std::unique_ptr<Renderer> Renderer::Create(std::shared_ptr<RenderSurface> surface,
                                           std::string* error, RendererOptions options) {
  if (!surface) {
    *error = "no surface to draw on";
    return nullptr;
  }
  surface->MakeCurrent();
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  if (maxTexture < 64) {
    *error = "the GL context reports no usable texture size";
    return nullptr;
  }
  // The caller's page size is a wish, cut to what the GPU takes: 4096 asked for on a 2048 limit
  // gives 2048.
  const int pageSize = std::min(options.pageSize, static_cast<int>(maxTexture));
  std::unique_ptr<Renderer> r(new Renderer(std::move(surface), options, pageSize));
  if (!r->Init(error)) return nullptr;
  return r;
}

Renderer::Renderer(std::shared_ptr<RenderSurface> surface, RendererOptions options, int pageSize)
    : surface_(std::move(surface)), options_(options), builder_(pageSize, [] {
        // Runs while the members are being initialised, so the context must already be current.
        // The builder's second limit is the GPU's largest texture, capped at 4096 even where the
        // GPU offers more.
        GLint m = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m);
        return std::min(static_cast<int>(m), 4096);
      }()) {}

// glDelete calls act on the current context, so this one is made current before any name is freed.
// A read still travelling loses its fence here as well.
Renderer::~Renderer() {
  surface_->MakeCurrent();
  if (scaledFramebuffer_) glDeleteFramebuffers(1, &scaledFramebuffer_);
  if (scaledTexture_) glDeleteTextures(1, &scaledTexture_);
  ForgetScaledRead();
  if (packBuffer_) glDeleteBuffers(1, &packBuffer_);
  if (!pageTextures_.empty())
    glDeleteTextures(static_cast<GLsizei>(pageTextures_.size()), pageTextures_.data());
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (program_) glDeleteProgram(program_);
}

// Runs at creation and again after a lost context, so it sets up all GL state from nothing and
// assumes that the old names are already zeroed. The surface's context must be current, with the
// surface's own framebuffer bound.
bool Renderer::Init(std::string* error) {
  // Asked before anything else is bound, because a backend's default framebuffer need not be
  // number 0. Later code returns to this name after drawing off screen.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &defaultFramebuffer_);
  derivatives_ = options_.useDerivatives && gl::HasExtension("GL_OES_standard_derivatives");
  // GL ES 3 and WebGL 2 both say so (a WebGL 2 context as "OpenGL ES 3.0 (WebGL 2.0)").
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string_view renderer = gpu ? gpu : "";
  // Fences and pixel buffers need GL ES 3, so an older context stays with this mode whatever the
  // options say. On ES 3 the option wins if given; otherwise the software rasterisers named below
  // read after a fence and other GPUs go through a pixel buffer.
  readBack_ = ReadBack::kFramesLater;
  if (version && std::string_view(version).starts_with("OpenGL ES 3"))
    readBack_ = options_.readBack.value_or(renderer.find("llvmpipe") != renderer.npos ||
                                                   renderer.find("softpipe") != renderer.npos ||
                                                   renderer.find("SwiftShader") != renderer.npos
                                               ? ReadBack::kAfterFence
                                               : ReadBack::kPixelBuffer);
  program_ = gl::BuildProgram(shaders::SpriteVertex(), shaders::SpriteFragment(derivatives_),
                              {{shaders::kPosition, "a_position"},
                               {shaders::kTexel, "a_texel"},
                               {shaders::kColor, "a_color"},
                               {shaders::kRate, "a_rate"}},
                              error);
  if (!program_) return false;
  uPixelToClip_ = glGetUniformLocation(program_, "u_pixelToClip");
  uPage_ = glGetUniformLocation(program_, "u_page");
  uPageTexel_ = glGetUniformLocation(program_, "u_pageTexel");
  uRateScale_ = glGetUniformLocation(program_, "u_rateScale");
  if (!post_.Init(error)) return false;

  // One index pattern for every batch: two triangles per quad.
  std::vector<GLushort> indices(static_cast<std::size_t>(QuadBatch::kMaxQuadsPerCommand) * 6);
  for (int q = 0; q < QuadBatch::kMaxQuadsPerCommand; ++q) {
    // The largest index just fits 16 bits: the last quad, 16383, starts at vertex 65532 and ends
    // at 65535.
    const GLushort v = static_cast<GLushort>(q * 4);
    GLushort* i = &indices[static_cast<std::size_t>(q) * 6];
    i[0] = v;
    i[1] = v + 1;
    i[2] = v + 2;
    i[3] = v;
    i[4] = v + 2;
    i[5] = v + 3;
  }
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &vertexBuffer_);
  // Collects errors from all the setup above, so a buffer that could not be made fails here and
  // not in the first frame.
  if (std::string e = gl::TakeError(); !e.empty()) {
    *error = "setting up the renderer failed: " + e;
    return false;
  }
  // Gives Screen its size before the first frame is drawn.
  UpdatePicture();
  return true;
}

void Renderer::UpdatePicture() {
  surface_->DrawableSize(&drawableWidth_, &drawableHeight_);
  picture_ = PictureRect(drawableWidth_, drawableHeight_);
  // An empty picture, as in a minimised window, leaves Screen at its last size, so nothing reading
  // it has to cope with zero.
  if (!picture_.Empty()) Screen::SetSize(picture_.width, picture_.height);
}

// Takes up a resized window ahead of Render, so code that runs between the two already sees the
// new size.
void Renderer::PollInput() {
  UpdatePicture();
}

// Brings the page textures level with the atlas in memory. pageTextures_ is indexed by page number
// and grows in page order, so a page beyond its end is new and is uploaded whole. After a lost
// context the list is empty, which sends all pages up again.
void Renderer::UploadPages() {
  const SpriteAtlas& atlas = builder_.Atlas();
  for (int p = 0; p < atlas.PageCount(); ++p) {
    const AtlasPage& page = atlas.Page(p);
    AtlasRegion changed;
    // Called for new pages too, before the branch: their whole image goes up anyway, so a pending
    // change needs no upload of its own.
    const bool dirty = builder_.Atlas().TakeDirtyRect(p, &changed);
    if (p >= static_cast<int>(pageTextures_.size())) {
      GLuint tex = 0;
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.size, page.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   page.image.pixels.data());
      pageTextures_.push_back(tex);
      ++stats_.pageUploads;
    } else if (dirty) {
      glBindTexture(GL_TEXTURE_2D, pageTextures_[static_cast<std::size_t>(p)]);
      const std::uint32_t* rows =
          &page.image.pixels[static_cast<std::size_t>(changed.y) * page.size];
      // From half the page's width on, full rows are sent straight from the page, without a copy:
      // on a 1024 page, a change 512 wide goes this way and one 511 wide is packed first.
      if (changed.width * 2 >= page.size) {
        // Whole rows are contiguous already (GL ES 2 has no row length for unpacking).
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, changed.y, page.size, changed.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, rows);
      } else {
        // A narrow change (a clip player's picture): copy just its columns together.
        // Room for any sprite's column up front, so that a bigger one later does not grow it.
        if (staging_.empty()) staging_.reserve(static_cast<std::size_t>(page.size) * page.size / 8);
        staging_.resize(static_cast<std::size_t>(changed.width) * changed.height);
        // Packs the rows tightly, as the upload expects. A change 40 wide at x 100 takes 40 pixels
        // from column 100 of each page row and puts row y at staging index y * 40.
        for (int y = 0; y < changed.height; ++y)
          std::copy_n(rows + static_cast<std::size_t>(y) * page.size + changed.x, changed.width,
                      &staging_[static_cast<std::size_t>(y) * changed.width]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, changed.x, changed.y, changed.width, changed.height,
                        GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
      }
      ++stats_.pageUploads;
    }
  }
}

// One upload serves the world pass, the UI pass and any scaled redraw that follows, so the buffer
// must keep this frame's vertices until the next Render.
void Renderer::UploadBatch() {
  const QuadBatch& batch = builder_.Batch();
  if (batch.Commands().empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(QuadVertex)),
               batch.Vertices().data(), GL_STREAM_DRAW);
}

// Draws the quads in [from, to) into the bound framebuffer and viewport. The caller sets up
// blending and must have uploaded the batch and its pages. `pixelsPerFragment` tells the shader
// how many picture pixels one target pixel covers.
void Renderer::DrawQuads(int from, int to, float pixelsPerFragment) {
  const QuadBatch& batch = builder_.Batch();
  if (from >= to || batch.Commands().empty()) return;
  glUseProgram(program_);
  // Clip space is 2 units across, so a picture 320 wide scales x by 2/320. The y scale is negative
  // because picture pixels count downwards while clip space points up.
  glUniform2f(uPixelToClip_, 2.0f / picture_.width, -2.0f / picture_.height);
  if (uRateScale_ >= 0) glUniform1f(uRateScale_, pixelsPerFragment);
  glUniform1i(uPage_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  for (GLuint a : {shaders::kTexel, shaders::kColor, shaders::kRate}) glEnableVertexAttribArray(a);
  const GLsizei stride = sizeof(QuadVertex);
  int boundPage = -1;
  for (const DrawCommand& c : batch.Commands()) {
    // A command may straddle the end of the world's quads: draw only its part in the range.
    const int first = std::max(c.firstQuad, from);
    // With `to` at 25, a command of 20 quads starting at 10 draws quads 10 to 24 here; the pass
    // that starts at 25 draws the other five.
    const int last = std::min(c.firstQuad + c.quadCount, to);
    if (first >= last) continue;
    if (c.page != boundPage) {
      const AtlasPage& page = builder_.Atlas().Page(c.page);
      glBindTexture(GL_TEXTURE_2D, pageTextures_[static_cast<std::size_t>(c.page)]);
      glUniform2f(uPageTexel_, 1.0f / page.size, 1.0f / page.size);
      boundPage = c.page;
    }
    // The index pattern always starts at vertex 0, so the attribute pointers move instead. A
    // vertex is 28 bytes, so quad 10 starts at byte 10 * 4 * 28 = 1120. This also keeps 16-bit
    // indices enough for a batch with more than 65536 vertices.
    const std::size_t base = static_cast<std::size_t>(first) * 4 * sizeof(QuadVertex);
    auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(QuadVertex, x)));
    glVertexAttribPointer(shaders::kTexel, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(QuadVertex, u)));
    glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(QuadVertex, color)));
    glVertexAttribPointer(shaders::kRate, 2, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(QuadVertex, du)));
    glDrawElements(GL_TRIANGLES, (last - first) * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.batchDrawCalls;
  }
  // The position attribute stays on: Render enables it once for the whole frame.
  for (GLuint a : {shaders::kTexel, shaders::kColor, shaders::kRate}) glDisableVertexAttribArray(a);
}

// Makes no GL calls, since the names are gone already. Render does nothing from here until
// ContextRestored succeeds.
void Renderer::ContextLost() {
  contextLost_ = true;
  pictureReady_ = false;
  readFence_ = nullptr;  // died with the context
  // The fence is null by now, so this only resets the slot. A picture that has arrived but was not
  // taken is dropped too.
  ForgetScaledRead();
}

// Forgets the old names, then sets up as at creation. If Init fails, the renderer stays in the
// lost state and Render keeps returning early.
bool Renderer::ContextRestored(std::string* error) {
  surface_->MakeCurrent();
  // The names died with the old context: deleting them now would only raise errors.
  pageTextures_.clear();
  program_ = vertexBuffer_ = indexBuffer_ = 0;
  scaledTexture_ = scaledFramebuffer_ = packBuffer_ = 0;
  scaledWidth_ = scaledHeight_ = 0;
  packBytes_ = 0;
  post_.Forget();
  // Init treats a pending error as its own failure, so errors left over from the loss are taken
  // out first.
  gl::TakeError();
  lastGlError_.clear();
  contextLost_ = !Init(error);
  return !contextLost_;
}

// Draws one frame, or returns early when the context is lost, the window has no area, there is no
// world, or no reader wants a picture that is drawn only for them.
void Renderer::Render() {
  stats_ = {};
  // Stays false if this call returns early, so the read methods refuse until a frame has been
  // finished.
  pictureReady_ = false;
  if (contextLost_) return;
  surface_->MakeCurrent();
  World* world = World::Current();
  // Before this frame's drawing, so a read that waits for the GPU waits only for the last frame.
  if (world) PollScaledRead(*world);
  UpdatePicture();
  if (picture_.Empty() || !world) return;  // minimised
  if (options_.drawOnlyForReaders && !WantedByReaders(*world)) return;
  const int w = picture_.width, h = picture_.height;
  builder_.Build(*world, w, h);
  UploadPages();

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnableVertexAttribArray(shaders::kPosition);

  // The world goes through the post effects; the UI is drawn over the finished picture, so
  // the vignette, the grading and the aberration never blur or tint the HUD.
  UploadBatch();
  // Quads before this index belong to the world, those from it on to the UI; the two DrawQuads
  // calls below split the batch there.
  const int overlayFrom = builder_.OverlayFirstQuad();
  const int quads = builder_.Batch().QuadCount();
  sceneWidth_ = w;
  sceneHeight_ = h;
  const double pixels = static_cast<double>(w) * h;
  // A limit of 518400 on a 1920 by 1080 picture gives a scale of 0.5, so a scene of 960 by 540.
  // Both sides are kept at 1 or more for very small limits.
  if (options_.maxScenePixels > 0 && pixels > options_.maxScenePixels) {
    // The quads stay in picture pixels: the viewport alone makes the world smaller.
    const double scale = std::sqrt(options_.maxScenePixels / pixels);
    sceneWidth_ = std::max(1, static_cast<int>(std::lround(w * scale)));
    sceneHeight_ = std::max(1, static_cast<int>(std::lround(h * scale)));
  }
  post_.BeginScene(sceneWidth_, sceneHeight_);
  const Color bg = builder_.Background();
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Vertex colours are premultiplied, so the source factor is GL_ONE; multiplying by alpha again
  // would darken soft edges. The UI pass below relies on this same setting.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A scene at half size covers two picture pixels per fragment, so 2 is passed here to keep the
  // texel rates right.
  DrawQuads(0, overlayFrom, static_cast<float>(w) / static_cast<float>(sceneWidth_));
  glDisable(GL_BLEND);

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(defaultFramebuffer_));
  // The bars fill the whole drawable, so they must come before the picture or they would cover it.
  if (picture_.width < drawableWidth_ || picture_.height < drawableHeight_) DrawBars();
  // GL counts from the bottom, picture_.y from the top. In a drawable 1081 high, a picture 960
  // high at y 60 starts at 1081 - 60 - 960 = 61.
  glViewport(picture_.x, drawableHeight_ - picture_.y - h, w, h);
  post_.Draw(builder_.Post());
  glEnable(GL_BLEND);
  DrawQuads(overlayFrom, quads);
  glDisable(GL_BLEND);

  // The one added is the post pass.
  stats_.drawCalls = stats_.batchDrawCalls + 1;
  stats_.sprites = builder_.SpritesDrawn();
  stats_.overlayQuads = builder_.OverlayQuads();
  stats_.pages = builder_.Atlas().PageCount();
  ++framesDrawn_;
  pictureReady_ = true;

  // Every frame goes to the readers, also between two checks for errors (a browser checks
  // once a second, and its clips would keep one frame a second).
  if (framesDrawn_ % errorCheckInterval_ == 0 || framesDrawn_ <= 1) {
    std::string e = gl::TakeError();
    // An error that repeats is logged once; a check that finds none clears the memory, so it would
    // be logged again later.
    if (!e.empty() && e != lastGlError_) Log::Error("Rendering: " + e);
    lastGlError_ = e;
  }
  // Comes last because readers may call back into the read methods, which need pictureReady_ and
  // the new frame count.
  HandToReaders(*world);
}

// Leaves the viewport on the whole drawable, so the caller must set the picture's own again.
void Renderer::DrawBars() {
  glViewport(0, 0, drawableWidth_, drawableHeight_);
  const Color bar = options_.barColor;
  if (!options_.backdrop) {
    glClearColor(bar.r, bar.g, bar.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // Art pixels as big as the picture's own sprites would draw them, about.
  const float pixel =
      std::max(2.0f, static_cast<float>(std::min(picture_.width, picture_.height)) / 160.0f);
  // The shorter side decides: 1080 / 160 is 6.75 and rounds to 7, while a side of 200 gives 1.25
  // and is raised to 2. Whole numbers keep the bricks' pixels even.
  post_.DrawBackdrop(bar, options_.brickColor, std::round(pixel));
}

// Readers are ordinary services of the world that also implement PictureReader; the cast picks
// them out, so they need no list of their own.
template <typename F>
void Renderer::ForEachReader(World& world, F&& f) {
  world.ForEachService([&](Service& s) {
    if (auto* r = dynamic_cast<PictureReader*>(&s)) f(*r);
  });
}

// Stops asking after the first yes. HandToReaders asks again once the frame is drawn, so
// WantsPictureNow can be called twice in one frame.
bool Renderer::WantedByReaders(World& world) const {
  bool wanted = false;
  ForEachReader(world, [&](PictureReader& r) { wanted = wanted || r.WantsPictureNow(); });
  return wanted;
}

void Renderer::HandToReaders(World& world) {
  ForEachReader(world, [&](PictureReader& r) {
    if (r.WantsPictureNow()) r.PictureDrawn(*this);
  });
}

// Puts the window's framebuffer and the picture's viewport back after off-screen drawing.
void Renderer::BindPicture() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(defaultFramebuffer_));
  glViewport(picture_.x, drawableHeight_ - picture_.y - picture_.height, picture_.width,
             picture_.height);
}

// Reads the finished picture at full size, UI included and bars left out. glReadPixels into memory
// waits for the GPU, so this stalls the frame.
bool Renderer::ReadPicture(Pixmap* out) {
  if (!pictureReady_) return false;
  surface_->MakeCurrent();
  const int w = picture_.width, h = picture_.height;
  Pixmap flipped(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(defaultFramebuffer_));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(picture_.x, drawableHeight_ - picture_.y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.pixels.data());
  *out = Pixmap(w, h);
  // GL delivers the bottom row first: with a height of 4, row 0 of the result comes from row 3 of
  // the read.
  for (int y = 0; y < h; ++y)
    std::copy_n(&flipped.pixels[static_cast<std::size_t>(h - 1 - y) * w], w,
                &out->pixels[static_cast<std::size_t>(y) * w]);
  return gl::TakeError().empty();
}

// Redraws the last frame at another size from the kept scene and the UI quads, without reading the
// window. On success the scaled framebuffer stays bound for the caller to read; both callers end
// with BindPicture.
bool Renderer::DrawScaled(int width, int height) {
  // Clips ask for the same size again and again, so the texture is rebuilt only when the size
  // changes.
  if (width != scaledWidth_ || height != scaledHeight_ || !scaledFramebuffer_) {
    if (scaledFramebuffer_) glDeleteFramebuffers(1, &scaledFramebuffer_);
    if (scaledTexture_) glDeleteTextures(1, &scaledTexture_);
    glGenTextures(1, &scaledTexture_);
    glBindTexture(GL_TEXTURE_2D, scaledTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &scaledFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledTexture_, 0);
    scaledWidth_ = width;
    scaledHeight_ = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(defaultFramebuffer_));
      // With the size zeroed, the next call cannot match it and builds the target again.
      scaledWidth_ = scaledHeight_ = 0;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
  // A picture of another shape gives its middle: the viewport spans the whole picture, scaled,
  // and the framebuffer keeps the part that fits.
  const PixelRect keep = LetterboxRect(picture_.width, picture_.height, width, height);
  // If the kept part of a 1600 by 900 picture is 900 wide and the target is 400 by 400, the scale
  // is 0.444, the viewport becomes 711 by 400 and starts at x -155, so the sides fall outside. The
  // lower bound of 1 avoids dividing by zero.
  const double scale = static_cast<double>(width) / std::max(keep.width, 1);
  const int fullWidth = static_cast<int>(std::lround(picture_.width * scale));
  const int fullHeight = static_cast<int>(std::lround(picture_.height * scale));
  glViewport((width - fullWidth) / 2, (height - fullHeight) / 2, fullWidth, fullHeight);
  post_.Draw(builder_.Post());
  // The UI goes over the post effects here too, so a clip shows what the player saw.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawQuads(builder_.OverlayFirstQuad(), builder_.Batch().QuadCount());
  glDisable(GL_BLEND);
  return true;
}

// Fills `out` top row first, reusing its storage when the size already matches. Without the pixel
// buffer, the scaled framebuffer must be bound for reading.
void Renderer::ReadScaledRows(Pixmap* out, bool fromPixelBuffer) {
  const int width = scaledWidth_, height = scaledHeight_;
  if (out->width != width || out->height != height) *out = Pixmap(width, height);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  bool flipped = false;
  if (fromPixelBuffer) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
#ifdef __EMSCRIPTEN__
    // Copies the rows as GL stores them; the swap at the end turns them over.
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(packBytes_),
                       out->pixels.data());
#else
    // GL rows run bottom up: they are turned over on the way out of the buffer.
    const auto* rows = static_cast<const std::uint8_t*>(glMapBufferRange(
        GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(packBytes_), GL_MAP_READ_BIT));
    if (rows) {
      for (int y = 0; y < height; ++y)
        std::memcpy(&out->pixels[static_cast<std::size_t>(height - 1 - y) * width],
                    rows + static_cast<std::size_t>(y) * rowBytes, rowBytes);
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
      flipped = true;
    }
#endif
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  } else {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out->pixels.data());
  }
  // The other ways leave the rows bottom up, so they are swapped in place: with 5 rows, 0 trades
  // with 4 and 1 with 3, and row 2 stays.
  if (flipped) return;
  // GL rows run bottom up.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(&out->pixels[static_cast<std::size_t>(top) * width],
                     &out->pixels[static_cast<std::size_t>(top + 1) * width],
                     &out->pixels[static_cast<std::size_t>(bottom) * width]);
}

// The immediate form of a scaled read: it draws, waits for the GPU and returns the pixels in one
// call.
bool Renderer::ReadScaledPicture(int width, int height, Pixmap* out) {
  if (!pictureReady_ || width <= 0 || height <= 0) return false;
  surface_->MakeCurrent();
  const bool drawn = DrawScaled(width, height);
  if (drawn) ReadScaledRows(out, false);
  // Runs even when the drawing failed, so later drawing goes to the window.
  BindPicture();
  return drawn && gl::TakeError().empty();
}

// Starts a read that is collected in a later frame. There is one slot: another owner is refused
// while it is taken, but the same owner may start again and loses its earlier read. `owner` is
// only compared, never followed.
bool Renderer::BeginScaledRead(int width, int height, const void* owner) {
  if (!pictureReady_ || width <= 0 || height <= 0) return false;
  if (scaledRead_ != ScaledRead::kNone && readOwner_ != owner) return false;
  surface_->MakeCurrent();
  // Done before drawing, so a failure below leaves the slot empty and not holding the old read.
  ForgetScaledRead();
  if (!DrawScaled(width, height)) return false;
  if (readBack_ == ReadBack::kPixelBuffer) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (!packBuffer_) glGenBuffers(1, &packBuffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_);
    if (bytes != packBytes_) {
      glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
      packBytes_ = bytes;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call
    // returns without waiting for the pixels.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  if (readBack_ != ReadBack::kFramesLater) {
    readFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sent now, so the fence can pass while this frame is still being built.
    glFlush();
  }
  BindPicture();
  scaledRead_ = ScaledRead::kTravelling;
  readOwner_ = owner;
  // Collect compares this with the frame count when there is no fence to ask.
  readFrame_ = framesDrawn_;
  return true;
}

// Moves a travelling read into arrived_. Without `wait`, false usually means not ready yet and the
// read goes on; if waiting on the fence failed, the read is dropped.
bool Renderer::Collect(bool wait) {
  if (readFence_) {
    GLenum state = glClientWaitSync(static_cast<GLsync>(readFence_), 0, 0);
#ifndef __EMSCRIPTEN__  // WebGL may not wait here: its copy waits instead
    // The timeout is in nanoseconds, so this waits one second at most. The flush makes sure the
    // fence has been sent, or it might never pass.
    if (wait && state == GL_TIMEOUT_EXPIRED)
      state = glClientWaitSync(static_cast<GLsync>(readFence_), GL_SYNC_FLUSH_COMMANDS_BIT,
                               GLuint64{1000000000});
#endif
    // After a wait that ran out, the code goes on: the read itself then blocks until the GPU is
    // done.
    if (state == GL_TIMEOUT_EXPIRED && !wait) return false;
    glDeleteSync(static_cast<GLsync>(readFence_));
    readFence_ = nullptr;
    if (state == GL_WAIT_FAILED) {
      ForgetScaledRead();
      return false;
    }
  } else if (readBack_ == ReadBack::kFramesLater && !wait && framesDrawn_ <= readFrame_) {
    // A read begun after frame 5 is still refused at the start of the next Render, where the count
    // is 5, and is collected at the one after, where it is 6.
    return false;
  }
  if (readBack_ == ReadBack::kPixelBuffer) {
    ReadScaledRows(&arrived_, true);
  } else {
    GLint bound = 0;
    // The caller's framebuffer is remembered and put back, since this can run outside Render.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
    ReadScaledRows(&arrived_, false);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  }
  scaledRead_ = ScaledRead::kArrived;
  return true;
}

// Tells all readers that a read has arrived, not just its owner; TakeScaledRead sorts out whose it
// is. If nobody takes it, the slot stays occupied and other owners are refused.
void Renderer::PollScaledRead(World& world) {
  if (scaledRead_ != ScaledRead::kTravelling || contextLost_) return;
  if (!Collect(false)) return;
  ForEachReader(world, [&](PictureReader& r) { r.PictureArrived(*this); });
}

// The caller's old pixels stay behind in arrived_, and the next read of the same size reuses them.
bool Renderer::TakeScaledRead(const void* owner, Pixmap* out) {
  if (scaledRead_ != ScaledRead::kArrived || readOwner_ != owner) return false;
  std::swap(*out, arrived_);  // the two trade storage: nothing is allocated
  scaledRead_ = ScaledRead::kNone;
  readOwner_ = nullptr;
  return true;
}

// Ends a read now, waiting if it is still travelling, for an owner that cannot stay for another
// frame. Returns false if this owner has no read or it was lost.
bool Renderer::FinishScaledRead(const void* owner, Pixmap* out) {
  if (scaledRead_ == ScaledRead::kNone || readOwner_ != owner) return false;
  if (scaledRead_ == ScaledRead::kTravelling) {
    if (contextLost_) {
      ForgetScaledRead();
      return false;
    }
    surface_->MakeCurrent();
    if (!Collect(true)) return false;
  }
  return TakeScaledRead(owner, out);
}

// Does nothing for a caller that does not own the slot, so one reader cannot cancel another's
// read.
void Renderer::DropScaledRead(const void* owner) {
  if (readOwner_ == owner) ForgetScaledRead();
}

// Frees the slot but keeps the pack buffer, the scaled target and arrived_ for the next read. If a
// fence is set, its context must be current.
void Renderer::ForgetScaledRead() {
  if (readFence_) glDeleteSync(static_cast<GLsync>(readFence_));
  readFence_ = nullptr;
  scaledRead_ = ScaledRead::kNone;
  readOwner_ = nullptr;
}

}  // namespace engine
