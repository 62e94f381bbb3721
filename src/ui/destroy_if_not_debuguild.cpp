/*
 * Removes its object at wake unless this is a debug build.
 */
#include "ui/destroy_if_not_debuguild.h"

#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/services/application.h"

namespace Whirlboom {

void DestroyIfNotDebuguild::Wake() {
  if (engine::Application::IsDebugBuild()) return;
  // Deactivated first, so the object is already hidden when its destruction is requested.
  object().SetActive(false);
  engine::Destroy(&object());
}

WB_REGISTER_COMPONENT(DestroyIfNotDebuguild, "DestroyIfNotDebuguild") {}

}  // namespace Whirlboom
