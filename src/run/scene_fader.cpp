/*
 * Keeps the one live fader in a function-local static, built at first use, which instance and
 * SetInstance share.
 */
#include "run/scene_fader.h"

#include "platform/core/handle.h"

namespace Whirlboom {
namespace {

engine::Ref<SceneFader>& Live() {
  static engine::Ref<SceneFader> ref;
  return ref;
}

}  // namespace

SceneFader* SceneFader::instance() {
  return Live().get();
}

void SceneFader::SetInstance(SceneFader* fader) {
  Live() = engine::Ref<SceneFader>(fader);
}

}  // namespace Whirlboom
