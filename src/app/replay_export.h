// --replay-gif FILE: at the end of a run, the replay of the latest death is written as a GIF.
#pragma once

#include "platform/runtime/runtime.h"

namespace app {

// Adds the exit hook; a replay that was not written fails the run (the reason is in the log).
void InstallReplayExport(engine::Runtime& runtime);

}  // namespace app
