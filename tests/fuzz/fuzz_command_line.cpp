// The command line: the input is the arguments, separated by NUL bytes, or, when it starts
// with '?', a browser page's query string turned into arguments as the page does. Every list
// of arguments is taken or refused with a message, and what is taken is in range.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  std::vector<std::string> args;
  std::string current;
  if (size > 0 && data[0] == '?') {
    args = app::ArgumentsFromQuery(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::Require(args.empty() || args[0].rfind("--", 0) == 0, "a query starts with an option");
    size = 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) args.push_back(current);

  engine::RunOptions o;
  bool help = false;
  std::string error;
  if (!app::ParseCommandLine(args, &o, &help, &error)) {
    fuzz::Require(!error.empty(), "a refusal says why");
    return 0;
  }
  if (help) return 0;
  fuzz::Require(!o.frames || *o.frames >= 1, "--frames is at least 1");
  fuzz::Require(!o.seconds || (*o.seconds > 0 && std::isfinite(*o.seconds)),
                "--seconds is positive");
  fuzz::Require(!o.fixedDt || (*o.fixedDt > 0 && *o.fixedDt <= engine::kMaxFrameTime),
                "--fixed-dt is in range");
  fuzz::Require(o.width == 0 || (o.width >= 64 && o.width <= 8192), "--size is in range");
  for (const engine::ScreenshotRequest& shot : o.screenshots)
    fuzz::Require(!shot.path.empty() && (shot.frame == -1 || shot.frame >= 1),
                  "a screenshot has a file and a frame");
  // Only looks at the file system; a refusal must say why.
  if (!app::CheckCommandLinePaths(o, &error)) fuzz::Require(!error.empty(), "a refusal says why");
  return 0;
}
