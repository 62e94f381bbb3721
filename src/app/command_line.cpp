/*
 * Turns the program's arguments, or a web page's query string, into engine::RunOptions, and
 * explains in one message why it cannot. ArgumentsFromQuery rewrites a query as the same list of
 * words a shell would give, so ParseCommandLine serves both. ParseCommandLine looks only at the
 * words and the rules between options. CheckCommandLinePaths takes the finished options and looks
 * at the disk. Both stop at the first problem, put its text in *error and return false.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "platform/core/files.h"

namespace app {
namespace {

// Succeeds only when the whole text is one number: "12x" and "" both fail. On failure *out may
// already have been overwritten (from_chars stores the 12 of "12x"), so use it only after true.
template <class T>
bool ParseNumber(const std::string& text, T* out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
#ifndef __cpp_lib_to_chars  // no floating-point from_chars (the web's library)
  if constexpr (std::is_floating_point_v<T>) {
    // strtod would skip leading blanks and take a plus sign, which from_chars refuses. An empty
    // text must be caught here too, since strtod would stop at its end and look like a successful
    // 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+')
      return false;
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would spoil a good number.
    errno = 0;
    const double v = std::strtod(begin, &stop);
    if (stop != end || errno == ERANGE) return false;
    *out = static_cast<T>(v);
    return true;
  } else
#endif
  {
    auto [p, ec] = std::from_chars(begin, end, *out);
    return ec == std::errc() && p == end;
  }
}

// Pictures beyond this are refused by common GL drivers.
constexpr int kMinSize = 64;
constexpr int kMaxSize = 8192;

// "1600x2600"
bool ParseSize(const std::string& text, int* width, int* height) {
  // Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
  // not a number. Both limits are inclusive, and the outputs are written only once both sides
  // pass.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), &w) || !ParseNumber(text.substr(x + 1), &h)) return false;
  if (w < kMinSize || w > kMaxSize || h < kMinSize || h > kMaxSize) return false;
  *width = w;
  *height = h;
  return true;
}

namespace fs = std::filesystem;

}  // namespace

bool CheckCommandLinePaths(const engine::RunOptions& o, std::string* error) {
  auto writable = [&](const char* option, const std::string& path) {
    // An empty reason means the path can be written.
    std::string why = engine::WhyNotWritable(path);
    if (why.empty()) return true;
    *error = engine::Format("{0} {1} cannot be written: {2}", option, path, why);
    return false;
  };
  for (const engine::ScreenshotRequest& shot : o.screenshots)
    if (!writable("--screenshot", shot.path)) return false;
  if (!o.recordInputFile.empty() && !writable("--record-input", o.recordInputFile)) return false;
  if (!o.replayGifFile.empty() && !writable("--replay-gif", o.replayGifFile)) return false;
  // With an error code the filesystem calls report trouble as false instead of throwing, so an
  // unreadable path ends in a message and not an exception.
  std::error_code ec;
  for (const std::string& dir : o.assetDirs) {
    if (!fs::is_directory(dir, ec)) {
      *error =
          engine::Format("--assets {0}: {1}", dir,
                         fs::exists(dir, ec) ? "it is not a folder" : "there is no such folder");
      return false;
    }
  }
#ifdef __EMSCRIPTEN__
  // The page's files last until it closes: only the browser's own storage keeps settings.
  if (!o.dataDir.empty()) {
    *error = "--data-dir cannot be used in the browser: the settings are kept in its own storage";
    return false;
  }
#endif
  // Unlike an --assets folder, a settings folder that does not exist yet is accepted; only
  // something else already standing at that path is refused.
  if (!o.dataDir.empty() && fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec)) {
    *error = engine::Format("--data-dir {0}: it is not a folder", o.dataDir);
    return false;
  }
  return true;
}

namespace {

// Gives -1 for anything but a hex digit. Since 0 is a valid digit, callers must test for >= 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeQueryPart(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      // An escape is decoded only when two hex digits follow: "%41" gives 4 * 16 + 1 = 65, the
      // letter A, while "%4" and "%zz" are copied as they are. Each escape yields one byte, so a
      // UTF-8 character is put together from several.
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
               HexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out.push_back(s[i]);  // a lone % stays itself
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ArgumentsFromQuery(std::string_view query) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::vector<std::string> args;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Without another & the rest becomes empty, which ends the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // The pair is split before decoding, so an escaped & or = stays part of its name or value.
    // Only the first = separates: "a=b=c" has the value "b=c".
    const std::size_t eq = pair.find('=');
    std::string name = DecodeQueryPart(pair.substr(0, eq));
    std::string value =
        eq == std::string_view::npos ? std::string() : DecodeQueryPart(pair.substr(eq + 1));
    // Leading dashes are dropped before "--" is put back, so "bot" and "--bot" in the address mean
    // the same. A name of dashes alone becomes empty and ends up as "--", which ParseCommandLine
    // reports as an unknown option.
    name.erase(0, name.find_first_not_of('-') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of('-'));
    args.push_back("--" + name);
    if (!value.empty()) args.push_back(std::move(value));
  }
  return args;
}

// Written by hand beside ParseCommandLine, so an option added, renamed or given another default
// there must be changed here too.
const char* Usage() {
  return "usage: whirlboom [options]\n"
         "  --headless             run without a window\n"
         "  --scene NAME           open this scene instead of the main menu\n"
         "  --seed N               seed the random generator (reproducible runs)\n"
         "  --frames N             stop after N frames\n"
         "  --seconds S            stop after S seconds of real (or fixed) time\n"
         "  --fixed-dt S           use a fixed frame time of S seconds\n"
         "  --input FILE           scripted input: '<frame> press|release|click <path>'\n"
         "  --record-input FILE    write the pointer's presses and releases as an input script\n"
         "  --bot [SKILL]          the game plays itself: expert (default) or novice\n"
         "  --runs N               with --bot: quit after N runs (game over or victory)\n"
         "  --replay-gif FILE      at exit, write the replay of the latest death as a GIF\n"
         "  --summary              print a JSON summary line at exit\n"
         "  --debug                show the development tools (cheats) in any build\n"
         "  --timings              log the start-up time (and the input latency at exit)\n"
         "  --data-dir DIR         folder of the stored settings\n"
         "  --assets DIR           a data folder searched before the game's own\n"
         "  --screenshot FILE[@N]  write a PNG of frame N (default: the last frame)\n"
         "  --size WxH             window or picture size in pixels (default 540x960)\n"
         "  --log-level LEVEL      info, warning, error or off\n"
         "  --fail-on-error        exit with code 1 when the run logged any error line\n"
         "  --help                 this text\n";
}

// Fills a local copy and moves it to *out only when everything has passed, so a failure leaves the
// caller's options untouched. Help does too: it returns true at once with the later words unread,
// so callers must look at *help before using *out. A repeated option overrides the earlier one,
// except --assets and --screenshot, which collect.
bool ParseCommandLine(const std::vector<std::string>& args, engine::RunOptions* out, bool* help,
                      std::string* error) {
  *help = false;
  engine::RunOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word and moves i past it, so the loop does not read it as an option. A word
    // starting with "--" counts as the next option, not a value; "-3" does pass, and is left to
    // the number checks.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        *error = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      *help = true;
      return true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
      // The skill is optional: a following word that is not an option names it.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        // Any word here is consumed as the skill, so a misspelt one is an error and is not passed
        // over.
        v = args[++i];
        if (v == "novice") {
          o.botSkill = engine::BotSkill::Novice;
        } else if (v == "expert") {
          o.botSkill = engine::BotSkill::Expert;
        } else {
          *error = "--bot takes novice or expert, got \"" + v + "\"";
          return false;
        }
      }
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--fail-on-error") {
      o.failOnError = true;
    } else if (a == "--timings") {
      o.timings = true;
    } else if (a == "--scene") {
      if (!value(&o.scene)) return false;
      // An empty argument does not start with "--", so value() lets it through.
      if (o.scene.empty()) {
        *error = "--scene needs a scene name";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(&v)) return false;
      // Being unsigned, it makes ParseNumber refuse a minus sign.
      std::uint64_t seed;
      if (!ParseNumber(v, &seed)) {
        *error = "--seed needs a whole number, got \"" + v + "\"";
        return false;
      }
      o.seed = seed;
    } else if (a == "--frames") {
      if (!value(&v)) return false;
      long long n;
      if (!ParseNumber(v, &n) || n < 1) {
        *error = "--frames needs a whole number of at least 1, got \"" + v + "\"";
        return false;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(&v)) return false;
      double s;
      // Written as !(s > 0) because "nan" can parse as a number and every comparison with it is
      // false; "inf" is caught by isfinite.
      if (!ParseNumber(v, &s) || !(s > 0) || !std::isfinite(s)) {
        *error = "--seconds needs a positive number, got \"" + v + "\"";
        return false;
      }
      o.seconds = s;
    } else if (a == "--fixed-dt") {
      if (!value(&v)) return false;
      float s;
      // A longer frame would be cut to the longest the engine takes, in silence.
      if (!ParseNumber(v, &s) || !(s > 0) || s > engine::kMaxFrameTime) {
        *error = engine::Format(
            "--fixed-dt needs a frame time above 0 and at most {0} seconds, got \"{1}\"",
            engine::kMaxFrameTime, v);
        return false;
      }
      o.fixedDt = s;
    } else if (a == "--runs") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, &o.runs) || o.runs < 1) {
        *error = "--runs needs a whole number of at least 1, got \"" + v + "\"";
        return false;
      }
    } else if (a == "--replay-gif") {
      if (!value(&o.replayGifFile)) return false;
    } else if (a == "--input") {
      if (!value(&o.inputFile)) return false;
    } else if (a == "--record-input") {
      if (!value(&o.recordInputFile)) return false;
    } else if (a == "--data-dir") {
      if (!value(&o.dataDir)) return false;
    } else if (a == "--assets") {
      if (!value(&v)) return false;
      o.assetDirs.push_back(v);
    } else if (a == "--screenshot") {
      if (!value(&v)) return false;
      engine::ScreenshotRequest shot;
      std::size_t at = v.rfind('@');
      if (at != std::string::npos) {
        long long frame;
        if (!ParseNumber(v.substr(at + 1), &frame) || frame < 1) {
          *error = "--screenshot FILE@FRAME needs a frame number of at least 1, got \"" + v + "\"";
          return false;
        }
        shot.frame = frame;
        shot.path = v.substr(0, at);
      } else {
        shot.path = v;
      }
      // Catches "@5", which names a frame but no file.
      if (shot.path.empty()) {
        *error = "--screenshot needs a file name";
        return false;
      }
      o.screenshots.push_back(shot);
    } else if (a == "--size") {
      if (!value(&v)) return false;
      if (!ParseSize(v, &o.width, &o.height)) {
        *error = "--size needs WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinSize) +
                 " to " + std::to_string(kMaxSize) + ", got \"" + v + "\"";
        return false;
      }
    } else if (a == "--log-level") {
      if (!value(&v)) return false;
      if (!engine::Log::ParseLevel(v, &o.logLevel)) {
        *error = "--log-level must be info, warning, error or off, got \"" + v + "\"";
        return false;
      }
    } else {
      *error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // Checked after the loop so that --runs may come before --bot.
  if (o.runs > 0 && !o.bot) {
    *error = "--runs counts the bot's runs: it needs --bot";
    return false;
  }
  // A frame time given by the user wins; otherwise frames last one physics base step, whatever the
  // speed of the machine.
  if (o.headless && !o.fixedDt) o.fixedDt = engine::kPhysicsBaseStep;
  // A headless run taken for its pictures ends with its last picture (the second frame when
  // no frame is named, so that everything has started and been drawn once).
  if (o.headless && !o.frames && !o.seconds && !o.screenshots.empty()) {
    // Pictures of frames 10 and 40 give 40; a single picture of frame 1 still runs to frame 2.
    long long last = 2;
    for (const auto& shot : o.screenshots) last = std::max(last, shot.frame);
    o.frames = last;
  }
  *out = std::move(o);
  return true;
}

}  // namespace app
