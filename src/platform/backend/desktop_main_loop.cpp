/*
 * Blocks until the run ends; the runtime is destroyed on return.
 */
#include "platform/backend/backend.h"

namespace engine {

int RunMainLoop(std::unique_ptr<Runtime> runtime) {
  return runtime->Run();
}

}  // namespace engine
