#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {

int Main(const std::vector<std::string>& args) {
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

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  (void)argc;
  (void)argv;
  // The page's address is the command line. A run that goes on returns no code: the page
  // keeps it; one that ends here tells the page, which otherwise still says "Loading".
  const int code = Main(app::ArgumentsFromQuery(emscripten_run_script_string("location.search")));
  std::fflush(stdout);
  std::fflush(stderr);
  EM_ASM(
      {
        if (Module['wbEnded']) Module['wbEnded']($0);
      },
      code);
  return code;
#else
  return Main(std::vector<std::string>(argv + 1, argv + argc));
#endif
}
