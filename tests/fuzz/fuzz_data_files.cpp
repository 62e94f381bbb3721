// The game's other data files: fonts, sprite sheets, sprite libraries, animations, sound
// effects, music, collision and sorting layers, the consent dialog and the build list. The
// first byte picks the reader, the rest is the file. Each file is read or refused with bad
// data; a refusal leaves nothing half made behind, so reading it again gives the same answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/animation/controller.h"
#include "platform/animation/sprite_library.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/physics/collision_layers.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite.h"
#include "platform/screens/consent.h"
#include "platform/ui/font.h"

namespace {

struct Reader {
  // Below the scratch data folder; those read from their text directly lie outside it, so
  // that the game's own sprites and layers load as shipped.
  const char* file;
  void (*read)(const std::string& path, const std::string& text);
};

const Reader kReaders[] = {
    {"fonts/Fuzz.font.json",
     [](const std::string&, const std::string&) {
       engine::Fonts::Clear();
       engine::Fonts::Get("Fuzz");
     }},
    {"direct/fuzz.sprites.json",
     [](const std::string& path, const std::string& text) {
       engine::Sprites::ParseSheet(text, path);
     }},
    {"sprite_libraries/Fuzz.library.json",
     [](const std::string&, const std::string&) {
       engine::SpriteLibrary::Clear();
       engine::SpriteLibrary::Get("Fuzz");
     }},
    {"direct/Fuzz.anim.json",
     [](const std::string& path, const std::string& text) {
       engine::AnimatorController::Parse(text, path, "Fuzz");
     }},
    {"sounds/Fuzz.sfx.json",
     [](const std::string&, const std::string&) {
       engine::AudioClips::Clear();
       engine::AudioClips::Get("Fuzz");
     }},
    {"music/FuzzMusic.music.json",
     [](const std::string&, const std::string&) {
       engine::AudioClips::Clear();
       engine::AudioClips::Get("FuzzMusic");
     }},
    {"physics/collision_layers.json",
     [](const std::string& path, const std::string&) {
       engine::CollisionLayers::Parse(engine::ReadDataFile(path), path);
     }},
    {"direct/sorting_layers.json",
     [](const std::string& path, const std::string& text) {
       engine::SortingLayers::Parse(text, path);
     }},
    {"services/consent_dialog.json",
     [](const std::string&, const std::string&) { engine::ConsentService::ReloadDefaultDialog(); }},
    {"scenes/build_list.json",
     [](const std::string&, const std::string&) {
       const long long before = engine::Log::BadDataCount();
       const auto names = engine::ReadBuildList();
       fuzz::Require(engine::Log::BadDataCount() == before || names.empty(),
                     "a damaged build list gives no scenes");
     }},
};
constexpr std::size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

// 0: read, 1: refused as bad data.
int ReadOnce(const Reader& r, const std::string& path, const std::string& text) {
  try {
    r.read(path, text);
    return 0;
  } catch (const engine::DataError& e) {
    if (std::getenv("WB_FUZZ_DEBUG")) std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    fuzz::Quiet();
    engine::AudioSystem::SetDeviceAllowed(false);
    const std::string dir = fuzz::ScratchDir();
    // The file names stay the same, so the asset index is built once.
    for (const Reader& r : kReaders) {
      const std::string path = dir + "/data/" + r.file;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      fuzz::WriteFile(path, "{}");
    }
    engine::Assets::AddRoot(dir + "/data");
    return dir + "/data";
  }();
  if (size == 0) return 0;
  const Reader& r = kReaders[data[0] % kReaderCount];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = root + "/" + r.file;
  fuzz::WriteFile(path, text);
  const int first = ReadOnce(r, path, text);
  fuzz::Require(ReadOnce(r, path, text) == first, "a file reads the same twice");
  return 0;
}
