#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::RunOptions options;
  bool help = false;
  std::string error;
  if (!app::ParseCommandLine(args, &options, &help, &error)) {
    std::fprintf(stderr, "whirlboom: %s\n%s", error.c_str(), app::Usage());
    return 2;
  }
  if (help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (!app::CheckCommandLinePaths(options, &error)) {
    std::fprintf(stderr, "whirlboom: %s\n", error.c_str());
    return 2;
  }
  return app::RunGame(std::move(options));
}
