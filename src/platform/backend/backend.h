// Joins the window, the renderer and the pointer to a run before it starts:
//  - without --headless: a window, the renderer, SDL input, real frame time and presenting
//    each frame as soon as it is drawn. Frames come at Time::TargetFrameRate(), never faster
//    than the display: on a display that refreshes k times as fast the swap waits k refreshes
//    (a 120 Hz display plays at 60), otherwise a wait before the frame reads its input keeps
//    the rate; either way a release is drawn and handed to the screen in the frame that read
//    it. WB_DISPLAY_REFRESH=<hz> pretends the display refreshes at that rate;
//  - --headless with a --screenshot: a hidden GL picture and the renderer, nothing else
//    (frame time stays fixed, so runs remain reproducible);
//  - --headless without screenshots: no window and no GL. When the recorder's pictures are
//    wanted (--replay-gif, RunOptions::clipPictures), once a screen recorder records a hidden
//    GL picture and the renderer are made (once), and a frame is drawn only when a recorder
//    takes it (a quarter of the frames at the default rate); when no GL can be made, one
//    warning says so and the recorder records nothing. Otherwise the recorder keeps its
//    frames without pixels.
// Screenshots are written as PNG files right after their frame (frame -1: the last one).
#pragma once

#include <memory>

#include "platform/runtime/runtime.h"

namespace engine {

// Call before runtime.Run(). False, after logging why, when no window or GL can be made.
bool InstallBackend(Runtime& runtime);

// Runs the frames until the run ends and returns its exit code: a loop on the desktop. In a
// browser the page calls each frame from its animation callback, so this returns (or stops
// the caller) at once, and the runtime lives on.
int RunMainLoop(std::unique_ptr<Runtime> runtime);

}  // namespace engine
