// Helpers for the renderer's tests: the fixture assets in front of the game's, and a hidden
// GL picture when the machine can make one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/render/components.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite.h"
#include "platform/render/view.h"

namespace render_test {

// Fixture sprites and scenes are found for the life of this object; loaded data is dropped
// on both ends so nothing leaks between tests.
class FixtureAssets {
 public:
  FixtureAssets() {
    engine::Assets::AddRoot(WB_FIXTURE_DIR);
    Forget();
  }
  ~FixtureAssets() {
    engine::Assets::ResetRoots();
    Forget();
    engine::Screen::SetSize(engine::kDefaultPictureWidth, engine::kDefaultPictureHeight);
  }

 private:
  static void Forget() {
    engine::Sprites::Clear();
    engine::SortingLayers::Reload();
  }
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    previous_ = engine::Log::SetSink(
        [this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
  }
  ~LogCapture() { engine::Log::SetSink(previous_); }
  bool Contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::Log::Sink previous_;
};

}  // namespace render_test
