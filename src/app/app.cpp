#include "app/app.h"

#include "platform/backend/backend.h"

namespace app {

int RunGame(engine::RunOptions options) {
  engine::Runtime runtime(std::move(options));
  if (!engine::InstallBackend(runtime)) return 1;
  return runtime.Run();
}

}  // namespace app
