// Shared set-up for the services' tests: a world drawn on a hidden GL picture (the tests skip
// where the machine cannot make one), whose camera shows a different art colour every frame,
// so each recorded frame tells which rendered frame it came from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/gl_window.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"
#include "platform/render/view.h"
#include "platform/services/animated_clip.h"

namespace engine::servicestest {

// Art palette colours far apart from each other.
inline constexpr std::uint32_t kFrameColors[] = {
    PackRGBA(0xe2, 0x5c, 0x1c, 255), PackRGBA(0x46, 0x80, 0x2e, 255),
    PackRGBA(0x3f, 0x96, 0xdc, 255), PackRGBA(0xff, 0xe0, 0x66, 255),
    PackRGBA(0x9c, 0x23, 0x26, 255), PackRGBA(0xff, 0xf2, 0xd6, 255),
    PackRGBA(0x5a, 0x2a, 0x4e, 255)};
inline constexpr int kFrameColorCount = 7;

// The colour the camera shows in a frame (frames count from 1).
inline std::uint32_t ColorOfFrame(long long frame) {
  return kFrameColors[frame % kFrameColorCount];
}

// Sets the camera's background to ColorOfFrame of the current frame.
class FrameColorizer : public Component {
 public:
  Camera* camera = nullptr;

 protected:
  void Update() override {
    camera->backgroundColor = UnpackColor(ColorOfFrame(World::Current()->time().frameCount));
  }
};

inline bool CloseColors(std::uint32_t a, std::uint32_t b, int tolerance = 12) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The rendered frame a clip frame shows, by its colour; -1 when none matches.
inline int ColorIndexOf(const AnimatedClip& clip, int frame) {
  const std::uint32_t c = clip.Palette().Color(clip.Frame(frame)[0]);
  for (int i = 0; i < kFrameColorCount; ++i)
    if (CloseColors(c, kFrameColors[i])) return i;
  return -1;
}

class HiddenPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.visible = false;
    o.vsync = false;
    o.width = kDefaultPictureWidth;
    o.height = kDefaultPictureHeight;
    std::string why;
    window_ = GlWindow::Create(o, &why);
    if (!window_) GTEST_SKIP() << "no GL context here: " << why;
    world_ = std::make_unique<World>();
    auto r = Renderer::Create(window_, &why);
    ASSERT_NE(r, nullptr) << why;
    renderer_ = r.get();
    world_->AddService(std::move(r));
    Object* cameraObject = world_->CreateObject("Camera");
    cameraObject->AddComponent<FrameColorizer>()->camera = cameraObject->AddComponent<Camera>();
  }
  void TearDown() override {
    world_.reset();
    Screen::SetSize(kDefaultPictureWidth, kDefaultPictureHeight);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->RunFrame(1.0f / 60);
  }

  std::shared_ptr<GlWindow> window_;
  std::unique_ptr<World> world_;
  Renderer* renderer_ = nullptr;
};

}  // namespace engine::servicestest
