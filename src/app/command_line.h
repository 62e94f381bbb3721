// The whirlboom command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"

namespace app {

// Parses argv (without the program name). On a bad option returns false with a message.
// --help sets *help and returns true.
bool ParseCommandLine(const std::vector<std::string>& args, engine::RunOptions* out, bool* help,
                      std::string* error);
const char* Usage();
// The browser page's address as a command line: "?scene=Game&bot&seed=5" gives --scene Game
// --bot --seed 5. Names and values are decoded as the browser's URLSearchParams does ('+' is
// a space, %XX a byte); an empty value adds no argument.
std::vector<std::string> ArgumentsFromQuery(std::string_view query);
// Checks the files and folders the options name before anything starts: pictures and the
// recorded input can be written, the data folders exist. False with the reason otherwise.
bool CheckCommandLinePaths(const engine::RunOptions& options, std::string* error);

}  // namespace app
