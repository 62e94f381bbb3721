/*
 * Asks whether the services runtime is initialized and starts it if not, so waking again restarts
 * nothing.
 */
#include "run/services_initializer.h"

#include "platform/data/reflect.h"
#include "platform/services/services_runtime.h"

namespace Whirlboom {

void ServicesInitializer::Wake() {
  if (!engine::ServicesRuntime::IsInitialized()) engine::ServicesRuntime::Initialize();
}

WB_REGISTER_COMPONENT(ServicesInitializer, "ServicesInitializer") {}

}  // namespace Whirlboom
