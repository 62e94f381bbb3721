// The browser's frame loop: the page runs one frame per animation frame, so a frame never
// waits, and the browser presents the picture when the callback returns. When the run ends
// (a frame or time limit) the exit hooks run once and the last picture stays on the page.
#include <emscripten/emscripten.h>

#include "platform/backend/backend.h"
#include "platform/backend/web_page.h"

namespace engine {
namespace {

void RunOneFrame(void* arg) {
  auto* runtime = static_cast<Runtime*>(arg);
  if (runtime->Frame()) return;
  emscripten_cancel_main_loop();
  const int code = runtime->Finish();
  EM_ASM(
      {
        if (Module['wbEnded']) Module['wbEnded']($0);
      },
      code);
}

}  // namespace

int RunMainLoop(std::unique_ptr<Runtime> runtime) {
  InstallWebPage(*runtime);
  if (const int code = runtime->Start(); code != 0) return code;
  if (runtime->options().headless)
    EM_ASM({
      if (Module['wbStatus']) Module['wbStatus']('Playing without a picture (headless)');
    });
  // The page owns the runtime from here on; this call does not return.
  emscripten_set_main_loop_arg(&RunOneFrame, runtime.release(), 0, true);
  return 0;
}

}  // namespace engine
