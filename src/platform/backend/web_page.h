// The page around the game in a browser (web/shell.html, web/page.js): it tells the engine
// when the tab is hidden or shown (AppFocus), where the notch and the rounded corners are
// (Screen's safe-area insets), and when the WebGL context is lost and back (the renderer
// makes its resources again, the run goes on); the stored settings are copied to the
// browser's lasting storage after each write, and web addresses open in a new tab.
#pragma once

#include "platform/runtime/runtime.h"

namespace engine {

// Call before runtime.Start(), after InstallBackend.
void InstallWebPage(Runtime& runtime);

}  // namespace engine
