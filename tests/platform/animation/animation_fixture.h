// Shared pieces of the animation tests: a visual that records what animators write, a
// listener for animation events, and a world whose asset root holds only the animation
// fixtures (tests/fixtures/animation).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/animation/sprite_library.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/tint.h"

namespace animtest {

// Stands in for a sprite renderer: colour and sprite, counting sprite writes.
class Visual : public engine::Component, public engine::Tintable, public engine::SpriteTarget {
 public:
  engine::Color color{1, 1, 1, 1};
  const engine::Sprite* sprite = nullptr;
  int spriteWrites = 0;

  engine::Color GetColor() const override { return color; }
  void SetColor(engine::Color c) override { color = c; }
  const engine::Sprite* GetSprite() const override { return sprite; }
  void SetSprite(const engine::Sprite* s) override {
    sprite = s;
    ++spriteWrites;
  }
};

// Receives animation events.
class Listener : public engine::Component {
 public:
  std::vector<std::string> calls;
  void Mark(std::string_view tag) { calls.emplace_back(tag); }
  void Boom() { throw std::runtime_error("boom"); }
  void onBecomeInvisible() { calls.emplace_back("onBecomeInvisible"); }
  void OnFadeOutAnimationComplete() { calls.emplace_back("OnFadeOutAnimationComplete"); }
};

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A root object with a Visual, an animator on the named controller and a Listener.
  engine::Object* Make(const std::string& controller, bool withListener = true);
  // Runs frames of dt seconds (scaled time 1).
  void Frames(int n, float dt = 0.05f);
  static const engine::Sprite* SpriteNamed(const char* name);
  // How many log lines of that level contain the text.
  int Logged(engine::LogLevel level, const std::string& text) const;

  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  std::vector<Line> log;
  std::unique_ptr<engine::World> world;

 private:
  engine::Log::Sink previousSink_;
};

}  // namespace animtest
