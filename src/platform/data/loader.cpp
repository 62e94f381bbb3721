/*
 * Turns JSON scene and template files into trees of objects, and copies finished templates into
 * the current world. Templates::Get and LoadSceneFile read a file and hand its object entries to
 * BuildObject, which fills an ObjectTree and recurses through the children. References wait in the
 * LoadContext until RunDeferred, which must follow the last BuildObject of the file. Templates are
 * built on first request and kept in one shared store; CloneInto followed by RemapFrom makes a
 * copy, both for a template named inside a file and for Instantiate.
 */
#include "platform/data/loader.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/file_cache.h"

namespace engine {
namespace {

// Deeper trees are refused: nothing a scene needs comes near it, and every walk over the
// objects (loading, copying, activation) recurses once a level.
constexpr int kMaxObjectDepth = 100;

// The level a child of `parent` would have, counting from 1: a null parent gives 1, and a parent
// that is itself a root gives 2.
int DepthBelow(const Transform* parent) {
  int depth = 1;
  for (const Transform* p = parent; p; p = p->Parent()) ++depth;
  return depth;
}

// Levels of the tree rooted at t (1 for an object without children). Bounded, since every
// tree built from data is.
int Height(const Transform& t) {
  int below = 0;
  for (const Transform* child : t.Children()) below = std::max(below, Height(*child));
  return below + 1;
}

// BuildObject refuses any key outside this set, so a new object key has to be added here as well
// as read there.
const std::set<std::string>& ObjectKeys() {
  static const std::set<std::string> keys = {"name",       "tag",     "active", "position",
                                             "rotation",   "euler",   "scale",  "template",
                                             "components", "children"};
  return keys;
}

// Deep copy of `src` and its descendants into `tree`, recording the mapping.
Object* CloneInto(const Object& src, Transform* parent, ObjectTree& tree, RemapTable& table) {
  auto o = std::make_unique<Object>(src.Name());
  Object* raw = o.get();
  raw->SetTag(src.Tag());
  raw->SetActive(src.ActiveSelf());
  raw->transform.SetLocalPosition(src.transform.LocalPosition());
  raw->transform.SetLocalEulerAngles(src.transform.LocalEulerAngles());
  raw->transform.SetLocalScale(src.transform.LocalScale());
  if (parent) raw->transform.SetParent(parent, false);
  table.AddObject(&src, raw);
  for (const auto& c : src.Components()) {
    // The lookup uses the component's dynamic type, so the clone function found is the one
    // registered for exactly that class.
    const TypeInfo* info = Reflection::TypeOf(typeid(*c));
    if (!info)
      throw DataError(
          Format("'{0}': a component of unregistered type cannot be copied", src.Path()));
    auto copy = info->clone(*c);
    table.AddComponent(c.get(), copy.get());
    raw->AddComponent(std::move(copy));
  }
  // The tree takes over a unique_ptr, so `raw` and the transforms linked to it stay where they are
  // when the vector grows. The parent goes in before its children.
  tree.objects.push_back(std::move(o));
  for (Transform* child : src.transform.Children())
    CloneInto(child->object(), &raw->transform, tree, table);
  return raw;
}

// A second pass, because a reference may point to an object that is cloned later than its holder.
// `first` skips objects that were in the tree before this copy. A reference to something outside
// the template has no entry in the table and keeps its target.
void RemapFrom(ObjectTree& tree, std::size_t first, const RemapTable& table) {
  for (std::size_t i = first; i < tree.objects.size(); ++i) {
    for (const auto& c : tree.objects[i]->Components()) {
      const TypeInfo* info = Reflection::TypeOf(typeid(*c));
      Component* comp = c.get();
      info->ForEachField([&](const FieldInfo& f) {
        if (f.remappable) f.access->Remap(static_cast<void*>(comp), table);
      });
    }
  }
}

void RegisterSubtree(Object* o, const std::string& path, LoadContext& ctx) {
  ctx.RegisterPath(path, o);
  for (Transform* child : o->transform.Children())
    RegisterSubtree(&child->object(), path + "/" + child->object().Name(), ctx);
}

// A template under construction is in both `loaded` and `loading`. Being in `loaded` lets a field
// refer to it already; being in `loading` stops BuildObject from copying it half built. `order`
// tells a failed load which later loads to drop with it.
struct TemplateStore {
  FileCache<Template> loaded;
  std::set<std::string, std::less<>> loading;
  // Names of `loaded` in the order their loads began.
  std::vector<std::string> order;
};

TemplateStore& Store() {
  static TemplateStore s;
  return s;
}

}  // namespace

// Takes components off objects still being built, before any world has them.
class ObjectCloner {
 public:
  // Compares addresses, so other components of the same type stay. The component is destroyed
  // here, and `c` must not be used afterwards.
  static void RemoveComponent(Object& o, const Component* c) {
    std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
};

namespace {

// How an entry names its object when it has no "name": a template file's root is named by
// its file even when it derives from another template.
enum class DefaultName { FromTemplate, Given };

Object* BuildObject(const Json& j, Transform* parent, const std::string& parentPath,
                    ObjectTree& tree, LoadContext& ctx, const std::string& defaultName,
                    Object* existing = nullptr, DefaultName naming = DefaultName::FromTemplate);

// {"type": "CorpseCleanup", "remove": true} on a template copy takes that component off.
bool IsRemoval(const Json& entry, bool fromTemplate, LoadContext& ctx) {
  if (!entry.contains("remove")) return false;
  ctx.field = "remove";
  if (!fromTemplate) ctx.Fail("only a component of a template copy can be removed");
  if (!entry["remove"].is_boolean() || !entry["remove"].get<bool>())
    ctx.Fail("\"remove\" is true or absent");
  // The two keys are "type" and "remove"; adding a field such as "speed" makes three and fails.
  if (entry.size() != 2) ctx.Fail("a removed component takes no fields");
  ctx.field.clear();
  return true;
}

// A number the registration bounds: outside its range the data does not load.
void CheckRange(const FieldInfo& f, const Component* target, LoadContext& ctx) {
  const std::optional<double> v = f.access->Number(target);
  // Number gives nothing for booleans, texts, lists and other types that are not arithmetic, so a
  // range registered on such a field fails on every value.
  if (!v) ctx.Fail("only a number can have a range");
  const auto [lo, hi] = *f.range;
  // Both bounds are allowed: with a range from 0 to 1, the value 1 loads and 1.5 fails.
  if (*v < lo || *v > hi) ctx.Fail(Format("must be from {0} to {1}, got {2}", lo, hi, *v));
}

// Each entry removes, overrides or adds one component. On a template copy, the first component of
// exactly the named type takes the entry's fields and keeps its other values; a second entry of
// that type reaches the same component. Without a match, or on a plain object, a new component is
// created.
void LoadComponents(Object* o, const Json& list, bool fromTemplate, LoadContext& ctx) {
  if (!list.is_array()) ctx.Fail("\"components\" must be an array");
  for (const Json& entry : list) {
    ctx.componentType.clear();
    ctx.field.clear();
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      ctx.Fail("each component needs a \"type\"");
    std::string type = entry["type"].get<std::string>();
    const TypeInfo* info = Reflection::FindType(type);
    if (!info) ctx.Fail("unknown component type " + type);
    ctx.componentType = type;
    Component* target = nullptr;
    if (fromTemplate) {
      for (const auto& c : o->Components())
        if (std::type_index(typeid(*c)) == info->type) {
          target = c.get();
          break;
        }
    }
    if (IsRemoval(entry, fromTemplate, ctx)) {
      if (!target) ctx.Fail("the template copy has no " + type + " to remove");
      ObjectCloner::RemoveComponent(*o, target);
      continue;
    }
    if (!target) target = o->AddComponent(info->create());
    // Json keeps the keys of an object sorted, so fields load in name order, not in the order
    // written in the file.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "type") continue;
      ctx.field = it.key();
      // Handled before the lookup of registered fields, so a registered field called "enabled"
      // could not be set from data.
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) ctx.Fail("expected true or false");
        target->SetEnabled(it.value().get<bool>());
        continue;
      }
      const FieldInfo* f = info->FindField(it.key());
      if (!f) ctx.Fail("unknown field of " + type);
      f->access->Load(static_cast<void*>(target), it.value(), ctx);
      // The codec has already written into the component, and the check reads the value back from
      // there. A failure throws, and the tree being built is dropped with the value in it.
      if (f->range) CheckRange(*f, target, ctx);
    }
    // Required references are judged once every reference of the file is resolved.
    info->ForEachField([&](const FieldInfo& f) {
      if (!f.required) return;
      ctx.field = f.name;
      // Queued after the entry's own fields, so references they deferred are assigned before this
      // runs. It looks at the component, not the entry, so a reference inherited from the template
      // counts as set. `f` and `target` are held by address and must live until RunDeferred.
      ctx.Defer([&ctx, &f, target] {
        if (!f.isSet(*target)) ctx.Fail("must name something: it is required");
      });
    });
    ctx.field.clear();
    // A type may refuse values that no single field can judge alone (a camera of size 0).
    if (const OpInfo* check = info->FindOp("CheckData", 0)) {
      // This runs while the file is still being read, so CheckData cannot count on references
      // loaded by this entry: they are filled later. Its exceptions are thrown again through Fail
      // to gain the location.
      try {
        check->invoke(target, {});
      } catch (const std::exception& e) {
        ctx.Fail(e.what());
      }
    }
  }
  ctx.componentType.clear();
}

// With `existing`, the entry overrides a part of a template copy instead of making an object.
Object* BuildObject(const Json& j, Transform* parent, const std::string& parentPath,
                    ObjectTree& tree, LoadContext& ctx, const std::string& defaultName,
                    Object* existing, DefaultName naming) {
  if (!j.is_object()) ctx.Fail("an object must be a JSON object, got " + JsonTypeName(j));
  std::string name = defaultName;
  if (j.contains("name")) {
    if (!j["name"].is_string()) ctx.Fail("\"name\" must be a text");
    name = j["name"].get<std::string>();
    // Paths are names joined by '/', and a NUL would cut the name short in messages.
    if (name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
      ctx.field = "name";
      ctx.Fail("an object name cannot contain '/' or a NUL character");
    }
  }
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.objectPath = path;
  ctx.componentType.clear();
  ctx.field.clear();
  // A part of a template copy already hangs in the tree, so its level comes from its real parent.
  const int depth = existing ? DepthBelow(existing->transform.Parent()) : DepthBelow(parent);
  if (depth > kMaxObjectDepth)
    ctx.Fail(Format("objects are nested more than {0} levels deep", kMaxObjectDepth));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!ObjectKeys().count(it.key())) ctx.Fail("unknown key \"" + it.key() + "\"");

  Object* o = nullptr;
  bool fromTemplate = false;
  if (existing) {
    if (j.contains("template")) ctx.Fail("a part of a template copy cannot name a template");
    o = existing;
    fromTemplate = true;
  } else if (j.contains("template")) {
    ctx.field = "template";
    if (!j["template"].is_string()) ctx.Fail("\"template\" must name a template");
    std::string tname = j["template"].get<std::string>();
    // Must come before Get, which would return the unfinished template from the store. It also
    // catches longer loops: if A copies B and B copies A, both names are in `loading` when A is
    // met again.
    if (Store().loading.count(tname)) ctx.Fail("template " + tname + " contains itself");
    const Template* t = nullptr;
    try {
      t = &Templates::Get(tname);
    } catch (const DataError& e) {
      ctx.Fail(e.what());
    }
    // The copy's root takes up one level of both counts, hence the minus 1. At depth 98, a
    // template of height 3 ends at level 100 and is accepted; height 4 would reach 101 and fails.
    if (depth - 1 + Height(t->Root().transform) > kMaxObjectDepth)
      ctx.Fail(Format("objects are nested more than {0} levels deep with the copy of {1}",
                      kMaxObjectDepth, tname));
    RemapTable table;
    // Marks where this copy starts, so that the remapping leaves alone the objects built earlier
    // from this file.
    std::size_t first = tree.objects.size();
    o = CloneInto(t->Root(), parent, tree, table);
    RemapFrom(tree, first, table);
    // The copy keeps the name of the template's root, and the path is made again from it. With
    // DefaultName::Given, the name passed in stands, and SetName below puts it on the copied root.
    if (!j.contains("name") && naming == DefaultName::FromTemplate) {
      name = o->Name();
      path = parentPath.empty() ? name : parentPath + "/" + name;
    }
    fromTemplate = true;
    ctx.field.clear();
  } else {
    auto owned = std::make_unique<Object>(name);
    o = owned.get();
    if (parent) o->transform.SetParent(parent, false);
    tree.objects.push_back(std::move(owned));
  }
  o->SetName(name);
  ctx.objectPath = path;
  if (existing) {
    // Already registered with the template copy it belongs to.
  } else if (fromTemplate) {
    // Done after SetName, so the paths start with the copy's final name. Children added by the
    // entry itself are registered by their own BuildObject call.
    RegisterSubtree(o, path, ctx);
  } else {
    ctx.RegisterPath(path, o);
  }

  // The type of `value` picks the codec, so a float reads one number and a Vec3 a vector. The
  // field name is set around the call for error messages.
  auto readField = [&](const char* key, auto& value) {
    ctx.field = key;
    FieldCodec<std::decay_t<decltype(value)>>::Load(value, j[key], ctx);
    ctx.field.clear();
  };
  if (j.contains("tag")) {
    std::string tag;
    readField("tag", tag);
    o->SetTag(tag);
  }
  if (j.contains("active")) {
    bool active = true;
    readField("active", active);
    o->SetActive(active);
  }
  if (j.contains("position")) {
    // Starts from the current position so that two numbers leave z alone: on a copy at z 5, [1, 2]
    // gives (1, 2, 5).
    Vec3 p = o->transform.LocalPosition();
    float z = p.z;
    readField("position", p);
    if (j["position"].size() == 2) p.z = z;
    o->transform.SetLocalPosition(p);
  }
  if (j.contains("euler")) {
    Vec3 e;
    readField("euler", e);
    o->transform.SetLocalEulerAngles(e);
  }
  if (j.contains("rotation")) {
    float r = 0;
    readField("rotation", r);
    // Read after "euler" and replaces only z: euler [10, 20, 30] with rotation 90 ends as (10, 20,
    // 90).
    Vec3 e = o->transform.LocalEulerAngles();
    e.z = r;
    o->transform.SetLocalEulerAngles(e);
  }
  if (j.contains("scale")) {
    Vec3 s{1, 1, 1};
    // One number scales all three axes: 2 gives (2, 2, 2). A pair such as [2, 3] gives (2, 3, 1),
    // so unlike position, z does not keep the template's value.
    if (j["scale"].is_number()) {
      float k = 1;
      readField("scale", k);
      s = {k, k, k};
    } else {
      s.z = 1;
      readField("scale", s);
      if (j["scale"].size() == 2) s.z = 1;
    }
    o->transform.SetLocalScale(s);
  }
  if (j.contains("components")) LoadComponents(o, j["components"], fromTemplate, ctx);
  if (j.contains("children")) {
    ctx.field = "children";
    if (!j["children"].is_array()) ctx.Fail("\"children\" must be an array");
    ctx.field.clear();
    for (const Json& child : j["children"]) {
      // On a template copy, an entry named like one of its children overrides that child.
      Object* part = nullptr;
      // An entry with its own "template" adds a new child even if the name is taken. If several
      // children share the name, the first is overridden, which may be one added by an earlier
      // entry of this list. A name that matches nothing makes a new child.
      if (fromTemplate && child.is_object() && child.contains("name") &&
          child["name"].is_string() && !child.contains("template")) {
        for (Transform* t : o->transform.Children())
          if (t->object().Name() == child["name"].get<std::string>()) {
            part = &t->object();
            break;
          }
      }
      BuildObject(child, &o->transform, path, tree, ctx, "Object", part);
    }
    // The children have moved the location on to their own paths, so it is set back to this
    // object.
    ctx.objectPath = path;
  }
  return o;
}

}  // namespace

// ---------------------------------------------------------------- templates

const Template& Templates::Get(std::string_view name) {
  TemplateStore& s = Store();
  if (const Template* t = s.loaded.Find(name)) return *t;
  std::string file = FindDataFile("templates", name, ".json");
  if (file.empty()) throw DataError(Format("no template named {0}", name));
  auto t = std::make_unique<Template>();
  Template* raw = t.get();
  raw->name_ = std::string(name);
  raw->file_ = file;
  // Registered before it is built, so that a template may name itself in a field.
  s.loaded.Add(std::string(name), std::move(t));
  s.loading.insert(std::string(name));
  // Marks where this load begins in `order`. If X is already listed, A gets position 1; when A
  // then loads B and fails, A and B are dropped and X stays.
  const std::size_t position = s.order.size();
  s.order.push_back(std::string(name));
  try {
    Json j = ReadDataFile(file);
    LoadContext ctx;
    ctx.file = file;
    raw->root_ =
        BuildObject(j, nullptr, "", raw->prototype_, ctx, raw->name_, nullptr, DefaultName::Given);
    ctx.RunDeferred();
  } catch (...) {
    // Templates loaded while building this one may point at it: drop them with it. They
    // load again, and fail again if they need this one, when next asked for.
    for (std::size_t i = position; i < s.order.size(); ++i) {
      s.loading.erase(s.order[i]);
      s.loaded.Remove(s.order[i]);
    }
    s.order.resize(position);
    throw;
  }
  s.loading.erase(std::string(name));
  return *raw;
}

bool Templates::Exists(std::string_view name) {
  if (Store().loaded.Find(name)) return true;
  try {
    return !Assets::Find("templates", name, ".json").empty();
  } catch (...) {
    // A lookup that throws counts as existing; false means that the lookup worked and found no
    // file.
    return true;
  }
}

// Destroys the stored templates, so references returned by Get must not be used after this.
void Templates::Clear() {
  Store().loaded.Clear();
  Store().order.clear();
}

void FieldCodec<TemplateRef>::Load(TemplateRef& out, const Json& j, LoadContext& ctx) {
  out = TemplateRef();
  if (j.is_null()) return;
  if (!j.is_object() || !j.contains("template") || !j["template"].is_string() || j.size() != 1)
    ctx.Fail("expected {\"template\": \"Name\"} or null, got " + JsonTypeName(j));
  std::string name = j["template"].get<std::string>();
  try {
    // The named template is loaded right here, not deferred, so reading one file can load a chain
    // of others.
    out = TemplateRef(&Templates::Get(name));
  } catch (const DataError& e) {
    std::string msg = e.what();
    // Compares with the exact text thrown by Templates::Get, so the two wordings must change
    // together. A missing template is reported as it is; a failure inside an existing one is
    // prefixed with that template's name.
    if (msg == "no template named " + name) ctx.Fail(msg);
    ctx.Fail("in template " + name + ": " + msg);
  }
}

namespace {

// Kept between copies so that a copy allocates nothing for its bookkeeping. No game code runs
// between filling them and the adoption, which empties the tree before any wake. Made with
// the first scene, with room for more than any template of the game holds.
struct CopyScratch {
  ObjectTree tree;
  RemapTable table;
  CopyScratch() {
    tree.objects.reserve(64);
    table.Reserve(64, 256);
  }
};

CopyScratch& Scratch() {
  static CopyScratch* scratch = new CopyScratch();  // never freed: copies may run at exit
  return *scratch;
}

}  // namespace

Object* Instantiate(const Template& t, std::optional<Vec3> position, std::optional<float> rotation,
                    Transform* parent) {
  World* world = World::Current();
  ObjectTree& tree = Scratch().tree;
  RemapTable& table = Scratch().table;
  // Emptied at the start because a copy that threw can leave entries behind. The table returns the
  // first match, so an old entry for the same template object would win over the new one.
  // RemapFrom starts at 0 and likewise relies on an empty tree.
  table.Clear();
  tree.objects.clear();
  Object* root = CloneInto(t.Root(), nullptr, tree, table);
  RemapFrom(tree, 0, table);
  if (parent) root->transform.SetParent(parent, false);
  // Placed after the parent is attached and before the world adopts the tree, so the object is in
  // position before it wakes. A value not given leaves what the template and parent yield.
  if (position) root->transform.SetPosition(*position);
  if (rotation) root->transform.SetRotation(*rotation);
  world->AdoptTree(tree);
  return root;
}

Object* Instantiate(const TemplateRef& t, std::optional<Vec3> position,
                    std::optional<float> rotation, Transform* parent) {
  if (!t) throw std::invalid_argument("Instantiate: no template given");
  return Instantiate(*t.get(), position, rotation, parent);
}

// ---------------------------------------------------------------- scenes

bool LoadSceneFile(const std::string& path, ObjectTree* out, std::string* error) {
  // Called only so that the copy buffers are allocated now, during loading, and not at the first
  // Instantiate.
  Scratch();
  try {
    Json j;
    try {
      j = ReadJsonFile(path);
    } catch (const std::runtime_error& e) {
      // Turned into a DataError so that the text is passed on as it is; the handler for other
      // exceptions below puts the path in front.
      throw DataError(e.what());
    }
    LoadContext ctx;
    ctx.file = path;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      ctx.Fail("a scene file must be {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects") ctx.Fail("unknown key \"" + it.key() + "\"");
    // Built in a local tree and moved to `out` only after the deferred work has succeeded, so a
    // failed load leaves the caller's tree as it was.
    ObjectTree tree;
    for (const Json& o : j["objects"]) BuildObject(o, nullptr, "", tree, ctx, "Object");
    ctx.RunDeferred();
    *out = std::move(tree);
    return true;
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = path + ": " + e.what();
    return false;
  }
}

bool BuildSceneByName(const std::string& name, ObjectTree* out, std::string* error) {
  std::string path;
  try {
    path = Assets::Find("scenes", name, ".scene.json");
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  if (path.empty()) {
    if (error) *error = "No scene named " + name + " (looked for " + name + ".scene.json)";
    return false;
  }
  return LoadSceneFile(path, out, error);
}

std::vector<std::string> ReadBuildList() {
  std::vector<std::string> names;
  std::string path;
  try {
    path = Assets::Find("scenes", "build_list", ".json");
    // No build list is not an error: the result is empty and nothing is logged.
    if (path.empty()) return names;
    Json j = ReadJsonFile(path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
      throw std::runtime_error(path + ": expected {\"scenes\": [names]}");
    for (const Json& n : j["scenes"]) {
      if (!n.is_string()) throw std::runtime_error(path + ": scene names must be texts");
      names.push_back(n.get<std::string>());
    }
  } catch (const std::exception& e) {
    // Names read before the problem are kept: ["A", 5, "B"] logs the error and returns only A.
    Log::BadData(e.what());
  }
  return names;
}

void InstallSceneLoading(World& world) {
  // The list is read once here, while scene files are read each time the builder is called.
  world.SetBuildList(ReadBuildList());
  world.SetSceneBuilder(&BuildSceneByName);
}

}  // namespace engine
