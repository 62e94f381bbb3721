// Shared set-up for UI tests: a world, the UI fixtures as an asset root, a screen size, a
// pointer fed at the start of chosen frames, and the log lines of the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/render/components.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"

namespace engine::uitest {

// Feeds the pointer in the input phase, before the UI looks at it (it must be added to the
// world before any UI component wakes).
class PointerScript : public Service {
 public:
  std::map<long long, std::function<void()>> at;  // frame number -> what the finger does
  void PollInput() override {
    auto it = at.find(World::Current()->time().frameCount);
    if (it != at.end()) it->second();
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::AddRoot(WB_FIXTURE_DIR "/ui");
    Sprites::Clear();
    Fonts::Clear();
    Screen::SetSize(540, 960);
    previousSink_ = Log::SetSink([this](LogLevel level, std::string_view text) {
      if (level >= LogLevel::Warning) logged.emplace_back(text);
    });
    auto owned = std::make_unique<PointerScript>();
    pointer = owned.get();
    world.AddService(std::move(owned));
  }
  void TearDown() override {
    Log::SetSink(previousSink_);
    Screen::SetSize(540, 960);
    Assets::ResetRoots();
    Sprites::Clear();
    Fonts::Clear();
  }

  Object* MakeCanvas(const std::string& name = "Canvas") {
    Object* o = world.CreateObject(name);
    o->AddComponent<Canvas>();
    return o;
  }
  // A child with a rectangle of the given anchors, pivot, position and size.
  Object* MakeRect(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                   Vec2 pivot, Vec2 position, Vec2 size) {
    Object* o = world.CreateObject(name, &parent->transform);
    UIRect* r = o->AddComponent<UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
  }
  // A child centred at a point given in reference units from the bottom-left.
  Object* MakeBox(Object* parent, const std::string& name, Vec2 centre, Vec2 size) {
    return MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
  }

  UiSystem& Ui() { return UiSystem::Of(world); }
  std::vector<ScreenQuad> Collect() {
    std::vector<ScreenQuad> quads;
    Ui().CollectOverlay(quads, Screen::Width(), Screen::Height());
    return quads;
  }
  // Top-left and bottom-right corners of an object's rectangle on screen.
  std::pair<Vec2, Vec2> Corners(const Object* o) {
    Vec2 c[4];
    EXPECT_TRUE(Ui().ScreenCorners(*o, c)) << o->Name();
    return {c[0], c[2]};
  }
  void Frame() { world.RunFrame(1.0f / 60.0f); }

  World world;
  PointerScript* pointer = nullptr;
  std::vector<std::string> logged;

 private:
  Log::Sink previousSink_;
};

inline bool Near(Vec2 a, Vec2 b, float eps = 1e-3f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

}  // namespace engine::uitest
