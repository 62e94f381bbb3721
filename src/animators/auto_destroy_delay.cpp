/*
 * Reads delaySeconds once, at start, and leaves the timed removal to the engine, with no per-frame
 * work here.
 */
#include "animators/auto_destroy_delay.h"

#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace lumenkit::utils {

void AutoDestroyDelay::Start() {
  engine::Destroy(&object(), delaySeconds);
}

WB_REGISTER_COMPONENT(AutoDestroyDelay, "AutoDestroyDelay") {
  t.WB_FIELD(delaySeconds);
}

}  // namespace lumenkit::utils
