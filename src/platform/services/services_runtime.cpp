/*
 * Keeps one process-wide state, made on first use: the start-up flag and the data folder.
 */
#include "platform/services/services_runtime.h"

#include "platform/services/animated_clip.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  std::string dataDir;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void ServicesRuntime::Initialize() {
  if (S().initialized) return;
  // Set before the palette is made; the folder can be set before or after this.
  S().initialized = true;
  ClipPalette::Game();
}

bool ServicesRuntime::IsInitialized() {
  return S().initialized;
}

void ServicesRuntime::SetDataDir(std::string dir) {
  S().dataDir = std::move(dir);
}

const std::string& ServicesRuntime::DataDir() {
  return S().dataDir;
}

}  // namespace engine
