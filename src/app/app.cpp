#include "app/app.h"

#include "app/bot.h"
#include "app/summary.h"

namespace app {

int RunGame(engine::RunOptions options) {
  engine::Runtime runtime(std::move(options));
  if (runtime.options().summary) InstallSummary(runtime);
  if (runtime.options().bot)
    runtime.onStarted.push_back([](engine::Runtime& rt) {
      rt.world().AddService(std::make_unique<Bot>());
    });
  return runtime.Run();
}

}  // namespace app
