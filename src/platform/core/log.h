// Engine log: three levels written to standard error as "[info] text", "[warning] text",
// "[error] text". Tests and tools may install a sink to see the lines instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/format.h"

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);
  // Formatted like Format ("{0} enemies killed"), into a buffer the log keeps, so a line
  // logged in play allocates nothing; below the minimum level nothing is formatted at all.
  template <class A, class... More>
  static void Info(std::string_view pattern, const A& arg, const More&... more) {
    WriteFormatted(LogLevel::Info, pattern, arg, more...);
  }
  template <class A, class... More>
  static void Warning(std::string_view pattern, const A& arg, const More&... more) {
    WriteFormatted(LogLevel::Warning, pattern, arg, more...);
  }
  template <class A, class... More>
  static void Error(std::string_view pattern, const A& arg, const More&... more) {
    WriteFormatted(LogLevel::Error, pattern, arg, more...);
  }

  // Error lines written since the start, shown or not (a run may fail on them).
  static long long ErrorCount();
  // Bad data met while playing (a damaged data file, a DataError reaching the world): an
  // error line, counted apart, for which the run ends with code 2 like a damaged scene.
  static void BadData(std::string_view text);
  static long long BadDataCount();
  // Lines below this level are dropped.
  static void SetMinLevel(LogLevel level);
  static LogLevel MinLevel();
  // Replaces the standard-error writer; an empty sink restores it. Returns the previous sink.
  static Sink SetSink(Sink sink);

  static const char* LevelName(LogLevel level);
  // "info", "warning", "error", "off"; false when the text names no level.
  static bool ParseLevel(std::string_view text, LogLevel* out);

 private:
  template <class... A>
  static void WriteFormatted(LogLevel level, std::string_view pattern, const A&... args) {
    if (level < MinLevel() || level == LogLevel::Off) return;
    std::string& line = LineBuffer();
    line.clear();
    FormatTo(line, pattern, args...);
    Write(level, line);
  }
  // This thread's buffer for formatted lines (Write keeps a second one for the prefix).
  static std::string& LineBuffer();
};

}  // namespace engine
