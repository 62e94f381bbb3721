// Wires the run loop to the window, the bot and the summary, and runs the game.
#pragma once

#include "platform/runtime/runtime.h"

namespace app {

int RunGame(engine::RunOptions options);

}  // namespace app
