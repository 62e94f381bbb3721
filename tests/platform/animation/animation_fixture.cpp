/*
 * Gives the animation tests a fresh world on fixture assets, with test components registered under
 * the names and operations that controller files refer to. SetUp clears the shared caches,
 * captures log lines and builds the world; TearDown undoes this, so the next test starts from
 * empty caches. In between, tests build objects with Make, step them with Frames and count log
 * lines with Logged.
 */
#include "platform/animation/animation_fixture.h"

#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace animtest {

WB_REGISTER_COMPONENT(Visual, "AnimTestVisual") {}
WB_REGISTER_COMPONENT(Listener, "AnimTestListener") {
  t.Op("Mark", &Listener::Mark)
      .Op("Boom", &Listener::Boom)
      .Op("onBecomeInvisible", &Listener::onBecomeInvisible)
      .Op("OnFadeOutAnimationComplete", &Listener::OnFadeOutAnimationComplete);
}

void AnimationTest::SetUp() {
  engine::Assets::ResetRoots();
  engine::Assets::SetRoot(WB_FIXTURE_DIR "/animation");
  engine::Sprites::Clear();
  engine::AnimatorController::Clear();
  engine::SpriteLibrary::Clear();
  // The sink captures this, so TearDown has to put the previous one back before the fixture goes
  // away.
  previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
    log.push_back({level, std::string(text)});
  });
  world = std::make_unique<engine::World>();
}

void AnimationTest::TearDown() {
  world.reset();  // animators go before the controllers they point at
  engine::Templates::Clear();
  engine::AnimatorController::Clear();
  engine::SpriteLibrary::Clear();
  engine::Sprites::Clear();
  engine::Assets::ResetRoots();
  engine::Log::SetSink(previousSink_);
}

engine::Object* AnimationTest::Make(const std::string& controller, bool withListener) {
  engine::Object* o = world->CreateObject("Thing");
  o->AddComponent<Visual>();
  auto* animator = o->AddComponent<engine::Animator>();
  // Points into the controller cache and doesn't own the entry, so the cache must not be cleared
  // while the world lives.
  animator->controller = &engine::AnimatorController::Get(controller);
  if (withListener) o->AddComponent<Listener>();
  return o;
}

void AnimationTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world->RunFrame(dt);
}

const engine::Sprite* AnimationTest::SpriteNamed(const char* name) {
  return &engine::Sprites::Get(name);
}

int AnimationTest::Logged(engine::LogLevel level, const std::string& text) const {
  int n = 0;
  for (const Line& l : log)
    if (l.level == level && l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace animtest
