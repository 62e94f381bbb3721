#include "app/app.h"

#include "app/bot.h"
#include "app/summary.h"
#include "platform/backend/backend.h"

namespace app {

int RunGame(engine::RunOptions options) {
  engine::Runtime runtime(std::move(options));
  // First, so that the window's input polls before anything else reads the pointer.
  if (!engine::InstallBackend(runtime)) return 1;
  if (runtime.options().summary) InstallSummary(runtime);
  if (runtime.options().bot)
    runtime.onStarted.push_back([](engine::Runtime& rt) {
      rt.world().AddService(std::make_unique<Bot>());
    });
  return runtime.Run();
}

}  // namespace app
