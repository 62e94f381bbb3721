/*
 * Passes address and frame rate calls on to UrlOpener and Time, and keeps just the version text
 * and the debug tools flag itself.
 */
#include "platform/services/application.h"

#include "platform/core/time.h"
#include "platform/services/url_opener.h"

#ifndef WB_VERSION
#define WB_VERSION "0.0.0"
#endif

namespace engine {
namespace {

bool& DebugToolsRequested() {
  static bool requested = false;
  return requested;
}

}  // namespace

const std::string& Application::Version() {
  static const std::string version = WB_VERSION;
  return version;
}

bool Application::OpenURL(std::string_view url) {
  return UrlOpener::Open(url);
}

int Application::TargetFrameRate() {
  return Time::TargetFrameRate();
}

void Application::SetTargetFrameRate(int framesPerSecond) {
  Time::SetTargetFrameRate(framesPerSecond);
}

// Without NDEBUG the flag is not read, so SetDebugToolsRequested(false) cannot turn debug tools
// off there.
bool Application::IsDebugBuild() {
#ifndef NDEBUG
  return true;
#else
  return DebugToolsRequested();
#endif
}

void Application::SetDebugToolsRequested(bool requested) {
  DebugToolsRequested() = requested;
}

}  // namespace engine
