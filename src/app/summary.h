// The --summary line: one JSON object on standard output at exit, for soak and balance runs.
#pragma once

#include "platform/runtime/runtime.h"

namespace app {

// Tracks the run through the runtime's hooks and prints the line when it ends.
void InstallSummary(engine::Runtime& runtime);

}  // namespace app
