// The stored settings file, as the game reads it at start: whatever is in settings.json must
// load as values or be set aside as damaged, never throw or hang.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const std::string dir = [] {
    fuzz::Quiet();
    return fuzz::ScratchDir();
  }();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const std::string path = dir + "/settings.json";
  fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

  engine::Settings::SetFolder(dir);
  const int weapon = engine::Settings::GetInt("WB_SelectedWeapon", -12345);
  const bool has = engine::Settings::HasKey("WB_SelectedWeapon");
  fuzz::Require(has || weapon == -12345, "a missing key reads as its default");
  // Either the file was read as it is, or it was set aside and defaults apply.
  const bool kept = fs::exists(path, ec);
  fuzz::Require(kept || !has, "a file set aside leaves no values behind");
  engine::Settings::SetFolder("");
  return 0;
}
