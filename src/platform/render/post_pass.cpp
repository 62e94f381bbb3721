/*
 * Draws the scene into an offscreen texture, then draws that texture over a full quad with the
 * profile's effects; a separate program paints a backdrop with the same quad. Init comes first,
 * then for each frame BeginScene, the scene's own drawing, and Draw with the destination
 * framebuffer bound. Forget drops the GL names without deleting them, after which Init is needed
 * again.
 */
#include "platform/render/post_pass.h"

#include <algorithm>

#include "platform/render/shaders.h"

namespace engine {

// Turns profile values into shader ranges. Saturation and contrast map -100..100 to 0..2, so 50
// gives 1.5; an aberration of 0.5 gives 0.01.
PostUniforms PostUniformsOf(const PostProfile& profile) {
  PostUniforms u;
  const float ca = std::min(profile.chromaticAberration.intensity, 1.0f);
  u.aberration = ca > 0 ? ca * 0.02f : 0;
  const ColorGradingSettings& g = profile.colorGrading;
  u.saturation = 1 + std::clamp(g.saturation, -100.0f, 100.0f) / 100;
  u.contrast = 1 + std::clamp(g.contrast, -100.0f, 100.0f) / 100;
  u.tint = g.tint;
  const VignetteSettings& v = profile.vignette;
  const float intensity = std::clamp(v.intensity, 0.0f, 1.0f);
  // When the vignette is off, its uniforms keep the defaults of PostUniforms.
  if (v.enabled && intensity > 0) {
    u.vignetteColor = v.color;
    u.vignetteColor.a = std::clamp(v.color.a, 0.0f, 1.0f);
    u.vignetteStart = 1 - intensity;
    // The 0.05 keeps the end above the start even at smoothness 0. Intensity 0.45 with smoothness
    // 0.4 gives a range of 0.55 to 1.0.
    u.vignetteEnd = u.vignetteStart + 0.05f + std::clamp(v.smoothness, 0.0f, 1.0f);
  }
  return u;
}

// Needs the owning context to be current, unless Forget has zeroed the names.
PostPass::~PostPass() {
  ReleaseTarget();
  if (quad_) glDeleteBuffers(1, &quad_);
  if (program_) glDeleteProgram(program_);
  if (backdrop_) glDeleteProgram(backdrop_);
}

bool PostPass::Init(std::string* error) {
  program_ = gl::BuildProgram(shaders::PostVertex(), shaders::PostFragment(),
                              {{shaders::kPosition, "a_position"}}, error);
  if (!program_) return false;
  uScene_ = glGetUniformLocation(program_, "u_scene");
  uAberration_ = glGetUniformLocation(program_, "u_aberration");
  uSaturation_ = glGetUniformLocation(program_, "u_saturation");
  uContrast_ = glGetUniformLocation(program_, "u_contrast");
  uTint_ = glGetUniformLocation(program_, "u_tint");
  uVignetteColor_ = glGetUniformLocation(program_, "u_vignetteColor");
  uVignetteRange_ = glGetUniformLocation(program_, "u_vignetteRange");
  backdrop_ = gl::BuildProgram(shaders::PostVertex(), shaders::BackdropFragment(),
                               {{shaders::kPosition, "a_position"}}, error);
  // The first program stays in program_ after this failure; the destructor deletes it.
  if (!backdrop_) return false;
  uMortar_ = glGetUniformLocation(backdrop_, "u_mortar");
  uBrick_ = glGetUniformLocation(backdrop_, "u_brick");
  uPixel_ = glGetUniformLocation(backdrop_, "u_pixel");
  // Bottom-left, bottom-right, top-left, top-right: the order in which a four-vertex strip forms
  // two triangles covering the quad.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  return true;
}

// For names whose context is gone. Deleting them in a new context could destroy unrelated objects
// that were given the same numbers.
void PostPass::Forget() {
  program_ = backdrop_ = quad_ = texture_ = framebuffer_ = 0;
  width_ = height_ = 0;
}

void PostPass::ReleaseTarget() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  framebuffer_ = texture_ = 0;
  width_ = height_ = 0;
}

// The target is rebuilt only when the size changes or none exists; otherwise it is just bound
// again, with its old contents until the caller clears or overdraws them.
void PostPass::BeginScene(int width, int height) {
  if (width != width_ || height != height_ || !framebuffer_) {
    ReleaseTarget();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2 requires clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width, height);
}

// Draws into whatever framebuffer is bound. BeginScene leaves the offscreen one bound, so the
// caller must switch first: sampling a texture while rendering into it is undefined.
void PostPass::Draw(const PostProfile& profile) {
  const PostUniforms u = PostUniformsOf(profile);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(uScene_, 0);
  glUniform1f(uAberration_, u.aberration);
  glUniform1f(uSaturation_, u.saturation);
  glUniform1f(uContrast_, u.contrast);
  glUniform3f(uTint_, u.tint.r, u.tint.g, u.tint.b);
  glUniform4f(uVignetteColor_, u.vignetteColor.r, u.vignetteColor.g, u.vignetteColor.b,
              u.vignetteColor.a);
  glUniform2f(uVignetteRange_, u.vignetteStart, u.vignetteEnd);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  // The attribute array is not enabled here, so kPosition must already be enabled.
  glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Does not touch the scene texture, so it can run while the offscreen target is bound. A pixel
// size below 1 is raised to 1.
void PostPass::DrawBackdrop(Color mortar, Color brick, float pixel) {
  glUseProgram(backdrop_);
  glUniform3f(uMortar_, mortar.r, mortar.g, mortar.b);
  glUniform3f(uBrick_, brick.r, brick.g, brick.b);
  glUniform1f(uPixel_, std::max(pixel, 1.0f));
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
