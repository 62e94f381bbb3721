/*
 * Hands the configured frame rate to the application at wake; changing the field later does
 * nothing by itself.
 */
#include "ui/target_framerate.h"

#include "platform/data/reflect.h"
#include "platform/services/application.h"

namespace _local::Scripts {

void TargetFramerate::Wake() {
  engine::Application::SetTargetFrameRate(framerate);
}

WB_REGISTER_COMPONENT(TargetFramerate, "TargetFramerate") {
  t.WB_FIELD(framerate);
}

}  // namespace _local::Scripts
