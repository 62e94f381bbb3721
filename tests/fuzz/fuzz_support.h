// What the fuzz targets share: a quiet log, a scratch folder, and a check that stops the
// fuzzer (a crash it reports) when an invariant breaks.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace fuzz {

inline void Quiet() {
  engine::Log::SetMinLevel(engine::LogLevel::Off);
}

// A fresh folder for this process, removed at exit.
inline const std::string& ScratchDir() {
  // Never destroyed, so that the exit handler can still read it.
  static const std::string* dir = [] {
    auto* path =
        new std::string((std::filesystem::temp_directory_path() / "wb-fuzz-XXXXXX").string());
    if (!::mkdtemp(path->data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return path;
  }();
  return *dir;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline void Require(bool held, const char* what) {
  if (held) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
