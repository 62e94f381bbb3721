// Wires the run loop to the window, the bot and the summary, and runs the game.
#pragma once

#include "platform/runtime/runtime.h"

namespace app {

// Installs on a runtime what its options ask for (the backend, the summary, the bot, the
// input recorder, the replay export), as RunGame does; false when there is no backend.
bool InstallGame(engine::Runtime& runtime);
int RunGame(engine::RunOptions options);

}  // namespace app
