// --replay-gif FILE: at the end of a run, the replay of the latest death is written as a GIF.
#pragma once

#include <memory>

#include "platform/runtime/runtime.h"

namespace app {

// Adds the exit hook; *written reads false after the run when the file was not written (the
// reason is in the log).
void InstallReplayExport(engine::Runtime& runtime, std::shared_ptr<bool> written);

}  // namespace app
