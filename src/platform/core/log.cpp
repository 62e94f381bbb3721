#include "platform/core/log.h"

#include <cstdio>

namespace engine {
namespace {

LogLevel g_minLevel = LogLevel::Info;
long long g_errors = 0;
long long g_badData = 0;

// This thread's buffers: the formatted text and the line with its prefix. Made with room for
// any ordinary line at the first line logged, so that no line in play grows them.
struct Buffers {
  std::string text, line;
  Buffers() {
    text.reserve(512);
    line.reserve(512);
  }
};

Buffers& ThreadBuffers() {
  thread_local Buffers buffers;
  return buffers;
}

// Built on first use, so a line logged during static initialisation finds a constructed sink.
Log::Sink& SinkSlot() {
  static Log::Sink sink;
  return sink;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Off:
      return "off";
  }
  return "info";
}

bool Log::ParseLevel(std::string_view text, LogLevel* out) {
  // The match is exact and case-sensitive; on failure *out stays untouched.
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    if (text == LevelName(l)) {
      *out = l;
      return true;
    }
  }
  return false;
}

void Log::Write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Error) ++g_errors;
  if (level < g_minLevel || level == LogLevel::Off) return;
  if (SinkSlot()) {
    SinkSlot()(level, text);
    return;
  }
  // Kept per thread: after the first lines, writing one allocates nothing.
  std::string& line = ThreadBuffers().line;
  line.clear();
  line.push_back('[');
  line.append(LevelName(level));
  line.append("] ");
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

long long Log::ErrorCount() {
  return g_errors;
}

void Log::BadData(std::string_view text) {
  ++g_badData;
  Error(text);
}

long long Log::BadDataCount() {
  return g_badData;
}

std::string& Log::LineBuffer() {
  return ThreadBuffers().text;
}

void Log::SetMinLevel(LogLevel level) {
  g_minLevel = level;
}
LogLevel Log::MinLevel() {
  return g_minLevel;
}

Log::Sink Log::SetSink(Sink sink) {
  // A moved-from function has unspecified content, so the slot must be assigned straight after.
  Sink old = std::move(SinkSlot());
  SinkSlot() = std::move(sink);
  return old;
}

}  // namespace engine
