// The whirlboom command line.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace app {

// Parses argv (without the program name). On a bad option returns false with a message.
// --help sets *help and returns true.
bool ParseCommandLine(const std::vector<std::string>& args, engine::RunOptions* out, bool* help,
                      std::string* error);
const char* Usage();

}  // namespace app
