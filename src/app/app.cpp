#include "app/app.h"

namespace app {

int RunGame(engine::RunOptions options) {
  engine::Runtime runtime(std::move(options));
  return runtime.Run();
}

}  // namespace app
