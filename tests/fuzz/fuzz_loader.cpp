// Scene and template files. The input is a scene file, optionally followed by the two
// template files FuzzA and FuzzB that it (and they) may name, the parts separated by lines
// holding only "===". The game's own data stays reachable, so real component types, sprites
// and templates are read too.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"

namespace {

std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < 2) {
    const std::size_t at = text.find("\n===\n", start);
    if (at == std::string::npos) break;
    parts.push_back(text.substr(start, at - start));
    start = at + 5;
  }
  parts.push_back(text.substr(start));
  parts.resize(3);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    fuzz::Quiet();
    const std::string dir = fuzz::ScratchDir();
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/templates");
    // The file names stay the same, so the asset index is built once.
    for (const char* name :
         {"/scenes/Fuzz.scene.json", "/templates/FuzzA.json", "/templates/FuzzB.json"})
      fuzz::WriteFile(dir + name, "");
    engine::Assets::AddRoot(dir);
    return dir;
  }();
  const std::vector<std::string> parts =
      SplitParts(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::WriteFile(root + "/scenes/Fuzz.scene.json", parts[0]);
  fuzz::WriteFile(root + "/templates/FuzzA.json", parts[1]);
  fuzz::WriteFile(root + "/templates/FuzzB.json", parts[2]);

  engine::Templates::Clear();
  engine::ObjectTree tree;
  std::string error;
  const bool loaded = engine::BuildSceneByName("Fuzz", &tree, &error);
  fuzz::Require(loaded == error.empty(), "a scene loads without error or fails with one");
  fuzz::Require(loaded || tree.objects.empty(), "a failed scene leaves no objects");
  for (const char* name : {"FuzzA", "FuzzB"}) {
    try {
      engine::Templates::Get(name);
    } catch (const engine::DataError&) {
    }
  }
  // A template that failed above must not linger in the cache half-built.
  for (const char* name : {"FuzzA", "FuzzB"}) {
    try {
      const engine::Template& t = engine::Templates::Get(name);
      fuzz::Require(t.Name() == name, "a cached template keeps its name");
    } catch (const engine::DataError&) {
    }
  }
  return 0;
}
