// Scene and template files. An object is written as
//   { "name": "Hero", "tag": "Player", "active": true,
//     "position": [0, 0, 0], "rotation": 90, "euler": [0, 0, 90], "scale": [1, 1, 1],
//     "template": "Goblin",                   // optional: start from a copy of a template
//     "components": [ { "type": "LivingBeing", "enabled": true, "startingHealth": 2 } ],
//     "children": [ ... ] }
// A scene file is { "objects": [ ... ] }; a template file is one object, named by its file
// (assets/templates/**/<Name>.json). On a template copy, a component entry whose type the
// copy already has overrides that component's fields, and { "type": "CorpseCleanup",
// "remove": true } takes it off; other entries add components; a child entry named like one
// of the copy's children overrides that child the same way.
// A template derives from another when its root names one ("template": "Goblin"): it is a
// copy of that template with its own entries applied as above, under its own name.
// References name objects by path from the file's top ("Hero/Shotgun", "GoblinShooter/Wand"
// in a template derived from Goblin); see field_codec.h.
// Every problem is reported once, with the file, the object path and the field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/data/template_ref.h"

namespace engine {

// A loaded template: a prototype object tree, never woken, that copies are made from.
class Template {
 public:
  const std::string& Name() const { return name_; }
  const std::string& File() const { return file_; }
  const Object& Root() const { return *root_; }

 private:
  friend class Templates;
  std::string name_;
  std::string file_;
  ObjectTree prototype_;
  Object* root_ = nullptr;
};

class Templates {
 public:
  // Loads (once) and returns the template; throws DataError naming the file on bad data.
  static const Template& Get(std::string_view name);
  static bool Exists(std::string_view name);
  // Forget every loaded template (tests).
  static void Clear();
};

// Copies a template into the current world: at the template's own placement unless a
// position / rotation is given, under `parent` when given. The copy wakes at once.
Object* Instantiate(const Template& t, std::optional<Vec3> position = std::nullopt,
                    std::optional<float> rotation = std::nullopt, Transform* parent = nullptr);
Object* Instantiate(const TemplateRef& t, std::optional<Vec3> position = std::nullopt,
                    std::optional<float> rotation = std::nullopt, Transform* parent = nullptr);

// Builds the objects of a scene file without adopting them.
bool LoadSceneFile(const std::string& path, ObjectTree* out, std::string* error);
// Finds "<name>.scene.json" below the asset roots and builds it.
bool BuildSceneByName(const std::string& name, ObjectTree* out, std::string* error);
// Reads assets/scenes/build_list.json ({"scenes": ["MainMenu", "Game"]}).
std::vector<std::string> ReadBuildList();
// Installs the scene builder and the build list on a world.
void InstallSceneLoading(World& world);

}  // namespace engine
