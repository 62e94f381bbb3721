/*
 * Runs a scene change as a chain of callbacks. FadeToScene stores a build index and fires the
 * fade-out trigger, the end of that animation starts the load, and the world's sceneLoaded event
 * fires the fade-in trigger. The stored index is the only link between request and load, so a
 * second request before the fade-out ends replaces the first.
 */
#include "ui/scene_change_animator.h"

#include "platform/core/log.h"
#include "platform/core/type_cast.h"
#include "platform/data/reflect.h"

namespace lumenkit::ui {
namespace {

// "assets/scenes/Game.scene.json" -> "Game".
std::string SceneNameOf(const std::string& nameOrPath) {
  std::string name = nameOrPath;
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
    name = name.substr(slash + 1);
  // The longer suffix comes first: trying ".json" first would turn "Game.scene.json" into
  // "Game.scene".
  for (const char* suffix : {".scene.json", ".json"}) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
      name.resize(name.size() - s.size());
      break;
    }
  }
  return name;
}

}  // namespace

SceneChangeAnimator* SceneChangeAnimator::instance() {
  return engine::TypeCast<SceneChangeAnimator>(SceneFader::instance());
}

void SceneChangeAnimator::Wake() {
  SceneChangeAnimator* current = instance();
  // An instance already marked destroyed does not count, so this one may take its place.
  if (current && current != this && !current->IsDestroyed()) {
    engine::Destroy(&object());
    return;
  }
  SetInstance(this);
  _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  engine::DontDestroyOnLoad(&object());
}

void SceneChangeAnimator::OnDestroy() {
  // A duplicate removed in Wake was never registered, so its end must not clear the survivor.
  if (instance() == this) SetInstance(nullptr);
}

void SceneChangeAnimator::FadeToScene(const std::string& sceneName) {
  engine::World* world = object().GetWorld();
  // A missing world gives -1 like an unknown name, and both end in the error below.
  int index = world ? world->BuildIndexByName(SceneNameOf(sceneName)) : -1;
  if (index < 0) {
    engine::Log::Error(
        engine::Format("Cannot fade to scene {0}: it is not in the build list", sceneName));
    return;
  }
  FadeToScene(index);
}

void SceneChangeAnimator::FadeToScene(int sceneIndex) {
  _sceneToLoadIndex = sceneIndex;
  if (engine::Animator* a = _animator.get()) a->SetTrigger(fadeOutTriggerName);
}

void SceneChangeAnimator::OnFadeOutAnimationComplete() {
  engine::World* world = object().GetWorld();
  if (!world) return;
  // Listens before the first load is started, and the flag keeps later changes from adding the
  // listener again.
  if (!_listenerSetUp) {
    world->sceneLoaded.Add(this, &SceneChangeAnimator::OnSceneLoaded);
    _listenerSetUp = true;
  }
  const int scenes = static_cast<int>(world->BuildList().size());
  // The index overload stores its argument unchecked, so a bad one is caught here: with 3 scenes,
  // 0 to 2 load.
  if (_sceneToLoadIndex < 0 || _sceneToLoadIndex >= scenes) {
    // Nothing will load: uncover the scene that is there rather than stay black.
    engine::Log::Error(
        engine::Format("Cannot load scene with build index {0}: the build list has {1} scenes",
                       _sceneToLoadIndex, scenes));
    if (engine::Animator* a = _animator.get()) a->SetTrigger(fadeInTriggerName);
    return;
  }
  world->LoadSceneAsync(_sceneToLoadIndex);
}

void SceneChangeAnimator::OnSceneLoaded(const engine::SceneInfo& scene, engine::LoadSceneMode) {
  engine::Log::Info(engine::Format("Scene {0} loaded, fading in", scene.name));
  if (engine::Animator* a = _animator.get()) a->SetTrigger(fadeInTriggerName);
}

WB_REGISTER_COMPONENT(SceneChangeAnimator, "SceneChangeAnimator") {
  t.WB_FIELD(fadeOutTriggerName)
      .WB_FIELD(fadeInTriggerName)
      .Op("FadeToScene", static_cast<void (SceneChangeAnimator::*)(const std::string&)>(
                             &SceneChangeAnimator::FadeToScene))
      .Op("FadeToSceneIndex",
          static_cast<void (SceneChangeAnimator::*)(int)>(&SceneChangeAnimator::FadeToScene))
      .Op("OnFadeOutAnimationComplete", &SceneChangeAnimator::OnFadeOutAnimationComplete);
}

}  // namespace lumenkit::ui
