// The services runtime: the process-wide start of the mobile-style services (screen recorder,
// clip player, rating prompt). Initialising makes what they share (the clips' palette) up
// front, at scene load rather than in the middle of play; a second initialisation is ignored.
// The services also work uninitialised, making what they need on first use.
#pragma once

#include <string>

namespace engine {

class ServicesRuntime {
 public:
  static void Initialize();
  static bool IsInitialized();

  // The folder given with --data-dir (empty when none); saved clips go there instead of the
  // player's pictures folder. Set by the run loop.
  static void SetDataDir(std::string dir);
  static const std::string& DataDir();
};

}  // namespace engine
