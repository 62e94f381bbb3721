// What the game may ask of the application itself: its version, opening a web address, the
// frame rate the loop aims at, and whether this is a debug build (development tools shown).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Application {
 public:
  // The project version the program was built from, "1.2.0".
  static const std::string& Version();
  // Opens an https:// address in the player's browser (see UrlOpener); anything else is
  // refused with a warning naming it. True when the address was handed on.
  static bool OpenURL(std::string_view url);
  // Frames a second the loop paces itself to (0 or less: as fast as the display allows).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  // True in a Debug build, or in any build once debug tools were asked for (--debug).
  static bool IsDebugBuild();
  static void SetDebugToolsRequested(bool requested);
};

}  // namespace engine
