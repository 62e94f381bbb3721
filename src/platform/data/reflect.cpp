/*
 * Keeps the process-wide tables of component types, records and enumerations, and uses them to
 * turn JSON into field values and names into calls. Registration must come first; component
 * lookups then climb the chain of registered bases. While loading, the codecs check JSON against
 * the field's type and report trouble through LoadContext, which throws DataError with the current
 * location. References and bound calls may name objects not built yet, so they wait in Defer until
 * RunDeferred, after RegisterPath has recorded the objects. At run time, messages and bound calls
 * both go through CallOperation, while delayed calls go from Component::Invoke to the world's
 * scheduler.
 */
#include "platform/data/reflect.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The vector owns the component types and the two maps beside it hold plain pointers. Each
// TypeInfo is a separate allocation, so those pointers survive growth of the vector.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records;
  std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums;
};

// A function-local static is built on first use. The registration macros run during static
// initialisation of other source files, whose order is not fixed, so a plain global might not
// exist yet.
Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- registry

TypeInfo& Reflection::AddType(std::string name, std::type_index type) {
  Registry& r = Reg();
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo* raw = info.get();
  r.types.push_back(std::move(info));
  // A second registration under the same name or type takes over the lookup, while the earlier
  // entry stays in the list and AllTypes still returns it.
  r.byName[name] = raw;
  r.byType[type] = raw;
  return *raw;
}

const TypeInfo* Reflection::FindType(std::string_view name) {
  auto& m = Reg().byName;
  auto it = m.find(std::string(name));
  return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Reflection::TypeOf(std::type_index type) {
  auto& m = Reg().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Reflection::AllTypes() {
  std::vector<const TypeInfo*> out;
  for (auto& t : Reg().types) out.push_back(t.get());
  return out;
}

RecordInfo& Reflection::AddRecord(std::string name, std::type_index type) {
  // Registering the same type again destroys the earlier RecordInfo, so a reference to that one
  // must not be used afterwards.
  auto& slot = Reg().records[type];
  slot = std::make_unique<RecordInfo>();
  slot->name = std::move(name);
  return *slot;
}

const RecordInfo* Reflection::FindRecord(std::type_index type) {
  auto& m = Reg().records;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second.get();
}

EnumInfo& Reflection::AddEnum(std::string name, std::type_index type) {
  auto& slot = Reg().enums[type];
  slot = std::make_unique<EnumInfo>();
  slot->name = std::move(name);
  return *slot;
}

const EnumInfo* Reflection::FindEnum(std::type_index type) {
  auto& m = Reg().enums;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second.get();
}

const EnumInfo* EnumInfoFor(std::type_index type) {
  return Reflection::FindEnum(type);
}

// The base is looked up on each call and not stored as a pointer, so a derived type may register
// before its base. A base that never registered gives null, which ends the chain walks there.
const TypeInfo* TypeInfo::Base() const {
  return base ? Reflection::TypeOf(*base) : nullptr;
}

// The most derived type is searched first, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const FieldInfo& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

// Operations that share a name but differ in arity can coexist: the first one that fits is taken,
// the derived type's before its base's.
const OpInfo* TypeInfo::FindOp(std::string_view op, int arity) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const OpInfo& o : t->ops)
      if (o.name == op && (arity < 0 || o.arity == arity)) return &o;
  return nullptr;
}

// Unlike FindField this does no hiding: a name used in both the derived and the base type is
// visited twice.
void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const FieldInfo& f : t->fields) fn(f);
}

const FieldInfo* RecordInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

// When two names share a value, the one listed first is returned.
const std::string* EnumInfo::NameOf(int value) const {
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

std::optional<int> EnumInfo::ValueOf(std::string_view text) const {
  for (const auto& [n, v] : values)
    if (n == text) return v;
  return std::nullopt;
}

// ---------------------------------------------------------------- components by name

std::string_view Component::TypeName() const {
  // typeid on the dereferenced object gives its dynamic type, so a base class method still reports
  // the derived name.
  if (const TypeInfo* info = Reflection::TypeOf(typeid(*this))) return info->name;
  return "Component";
}

void Component::Invoke(std::string_view name, float delaySeconds) {
  const TypeInfo* info = Reflection::TypeOf(typeid(*this));
  // Arity 0, because a delayed call has no arguments to pass; an operation that takes parameters
  // is not found here.
  const OpInfo* op = info ? info->FindOp(name, 0) : nullptr;
  if (!op) {
    Log::Error(Format("{0} has no operation {1} to call later", TypeName(), name));
    return;
  }
  // Two pointers: small enough for the function to hold without allocating. The name is the
  // registry's own, which lasts.
  Component* self = this;
  // A component with no object, or whose object is in no world, schedules nothing and logs
  // nothing.
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->ScheduleCall(this, &op->name, delaySeconds, -1.0f, [self, op] { op->invoke(self, {}); });
}

int CallOperation(Object& o, std::string_view op, std::span<const Value> args,
                  std::string_view componentType) {
  int receivers = 0;
  // Index loop: an operation may add components.
  for (std::size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    // An operation run earlier in this loop may have destroyed a component further on.
    if (c->IsDestroyed()) continue;
    const TypeInfo* info = Reflection::TypeOf(typeid(*c));
    if (!info) continue;
    if (!componentType.empty()) {
      bool match = false;
      // The walk up the bases lets a bound call name a base type and still reach components
      // derived from it.
      for (const TypeInfo* t = info; t; t = t->Base())
        if (t->name == componentType) match = true;
      if (!match) continue;
    }
    const OpInfo* found = info->FindOp(op, static_cast<int>(args.size()));
    if (!found) continue;
    ++receivers;
    found->invoke(c, args);
  }
  return receivers;
}

void Object::SendMessage(std::string_view name, const Value& arg) {
  // Always one argument, so only operations of arity 1 receive messages; an empty Value still
  // counts as that argument.
  Value args[1] = {arg};
  if (CallOperation(*this, name, args) == 0)
    Log::Error(Format("Message {0} sent to '{1}' has no receiver", name, Path()));
}

// ---------------------------------------------------------------- load context

std::string LoadContext::Where() const {
  // Builds the location from the parts that are set, for example "a.json: object 'Hero': component
  // LivingBeing: field 'startingHealth'".
  std::string s = file;
  if (!objectPath.empty()) s += ": object '" + objectPath + "'";
  if (!componentType.empty()) s += ": component " + componentType;
  if (!field.empty()) s += ": field '" + field + "'";
  return s;
}

void LoadContext::Fail(std::string_view problem) const {
  throw DataError(Where() + ": " + std::string(problem));
}

void LoadContext::Defer(std::function<void()> fn) {
  // The location is copied because the loader will have moved on to other objects by the time the
  // fix-up runs.
  fixups_.push_back({objectPath, componentType, field, std::move(fn)});
}

void LoadContext::RunDeferred() {
  // Fix-ups may add more (a reference inside a record inside a reference).
  for (std::size_t i = 0; i < fixups_.size(); ++i) {
    objectPath = fixups_[i].objectPath;
    componentType = fixups_[i].componentType;
    field = fixups_[i].field;
    // The function is moved out before it is called: if it defers another fix-up, the vector may
    // reallocate and would otherwise move the function while it runs.
    auto fn = std::move(fixups_[i].fn);
    fn();
  }
  fixups_.clear();
  objectPath.clear();
  componentType.clear();
  field.clear();
}

void LoadContext::RegisterPath(const std::string& path, Object* o) {
  // emplace keeps the first object at a path. Repeats are only counted here, so objects may share
  // a name as long as no reference uses that path.
  auto [it, inserted] = paths_.emplace(path, o);
  if (!inserted) ++duplicates_[path];
}

Object* LoadContext::ResolveObject(std::string_view path) const {
  std::string key(path);
  auto it = paths_.find(key);
  if (it == paths_.end()) Fail("no object at path '" + key + "' in this file");
  if (duplicates_.count(key)) Fail("the path '" + key + "' names more than one object");
  return it->second;
}

// ---------------------------------------------------------------- codecs

std::string JsonTypeName(const Json& j) {
  // The names carry their article because they are placed straight after "got" in error messages.
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

void FieldCodec<bool>::Load(bool& out, const Json& j, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(j));
  out = j.get<bool>();
}

void FieldCodec<int>::Load(int& out, const Json& j, LoadContext& ctx) {
  // A number written as 2.0 is parsed as a float and is refused, even though its value is whole.
  if (!j.is_number_integer()) ctx.Fail("expected an integer, got " + JsonTypeName(j));
  long long v = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>())
                                       : j.get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    ctx.Fail("integer out of range");
  out = static_cast<int>(v);
}

void FieldCodec<unsigned>::Load(unsigned& out, const Json& j, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.Fail("expected a whole number, got " + JsonTypeName(j));
  // The parser stores non-negative integers as unsigned and negative ones as signed, so both forms
  // need their own range check before narrowing. Without it 4294967296 would wrap to 0 in a 32-bit
  // unsigned.
  if (j.is_number_unsigned()) {
    auto v = j.get<unsigned long long>();
    if (v > std::numeric_limits<unsigned>::max()) ctx.Fail("number out of range");
    out = static_cast<unsigned>(v);
    return;
  }
  long long v = j.get<long long>();
  if (v < 0) ctx.Fail("expected a whole number of 0 or more, got " + std::to_string(v));
  if (v > std::numeric_limits<unsigned>::max()) ctx.Fail("number out of range");
  out = static_cast<unsigned>(v);
}

void FieldCodec<float>::Load(float& out, const Json& j, LoadContext& ctx) {
  // Integers pass this test too, so 90 and 90.0 load alike.
  if (!j.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(j));
  out = j.get<float>();
}

void FieldCodec<std::string>::Load(std::string& out, const Json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a text, got " + JsonTypeName(j));
  out = j.get<std::string>();
}

namespace {

// The buffer must have room for maxCount floats. Entries past the end of a shorter array are left
// untouched, so the caller's initial values act as defaults.
void LoadFloats(float* out, std::size_t minCount, std::size_t maxCount, const Json& j,
                LoadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
    ctx.Fail(Format("expected {0} as an array of {1} to {2} numbers, got {3}", what, minCount,
                    maxCount, JsonTypeName(j)));
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail(Format("expected numbers in {0}", what));
    out[i] = j[i].get<float>();
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FieldCodec<Vec2>::Load(Vec2& out, const Json& j, LoadContext& ctx) {
  float v[2] = {0, 0};
  LoadFloats(v, 2, 2, j, ctx, "a 2D vector");
  out = {v[0], v[1]};
}

void FieldCodec<Vec3>::Load(Vec3& out, const Json& j, LoadContext& ctx) {
  // The third number is optional: [3, 4] loads as (3, 4, 0).
  float v[3] = {0, 0, 0};
  LoadFloats(v, 2, 3, j, ctx, "a vector");
  out = {v[0], v[1], v[2]};
}

// On false, *out has not been written, so the caller's colour is kept.
bool ParseHexColor(std::string_view s, Color* out) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return false;
  // Alpha starts at 255, so a six-digit colour is opaque.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < s.size() / 2; ++i) {
    // Pair i sits at characters 2i and 2i + 1. In "FF8000" the second pair "80" gives 8 * 16 + 0 =
    // 128, which becomes about 0.502 after the division by 255.
    int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    v[i] = static_cast<unsigned>(hi * 16 + lo);
  }
  *out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

void FieldCodec<Color>::Load(Color& out, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    if (!ParseHexColor(j.get<std::string>(), &out))
      ctx.Fail("expected a colour as \"#RRGGBB\" or \"#RRGGBBAA\"");
    return;
  }
  // Array components are taken as they are, with no division by 255, and a missing fourth one
  // leaves alpha at 1.
  float v[4] = {1, 1, 1, 1};
  LoadFloats(v, 3, 4, j, ctx, "a colour");
  out = {v[0], v[1], v[2], v[3]};
}

void LoadRecordFields(const RecordInfo& info, void* record, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object (" + info.name + "), got " + JsonTypeName(j));
  // Nested records and arrays extend the field name as they go down, giving names such as
  // "waves[2].count" in errors. It is restored at the end so that the next field does not inherit
  // the suffix.
  std::string base = ctx.field;
  // The loop follows the keys in the data and not the registered fields: a misspelt key fails, and
  // a field absent from the data keeps the value it had.
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.field = base + "." + it.key();
    const FieldInfo* f = info.FindField(it.key());
    if (!f) ctx.Fail("unknown field of " + info.name);
    f->load(record, it.value(), ctx);
  }
  ctx.field = base;
}

void RemapRecordFields(const RecordInfo& info, void* record, const RemapTable& table) {
  for (const FieldInfo& f : info.fields)
    if (f.remap) f.remap(record, table);
}

int LoadEnumValue(const EnumInfo* info, std::string_view typeName, const Json& j,
                  LoadContext& ctx) {
  // The enumeration's registered name is unknown in this case, so the message falls back on the
  // name passed by the caller.
  if (!info) ctx.Fail("enumeration " + std::string(typeName) + " is not registered");
  if (j.is_string()) {
    if (auto v = info->ValueOf(j.get<std::string>())) return *v;
    std::string names;
    for (const auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
    ctx.Fail("unknown " + info->name + " value \"" + j.get<std::string>() + "\" (one of " + names +
             ")");
  }
  if (j.is_number_integer()) {
    int v = j.get<int>();
    // A number is accepted only if some registered name has that value.
    if (info->NameOf(v)) return v;
    ctx.Fail(Format("{0} has no value {1}", info->name, v));
  }
  ctx.Fail("expected a " + info->name + " name, got " + JsonTypeName(j));
}

void LoadObjectRef(Ref<Object>& out, const Json& j, LoadContext& ctx) {
  out = nullptr;
  if (j.is_null()) return;
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
    ctx.Fail("expected a reference {\"ref\": \"path\"} or null, got " + JsonTypeName(j));
  // "component" is allowed here but not used; FindComponentForRef reads it for fields that refer
  // to a component.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "ref" && it.key() != "component")
      ctx.Fail("unknown key \"" + it.key() + "\" in a reference");
  std::string path = j["ref"].get<std::string>();
  Ref<Object>* slot = &out;
  ctx.Defer([slot, path, &ctx] { *slot = Ref<Object>(ctx.ResolveObject(path)); });
}

Component* FindComponentForRef(Object* o, const Json& j, LoadContext& ctx,
                               const std::function<bool(Component*)>& fits,
                               std::string_view fieldType) {
  std::string wanted;
  if (j.contains("component")) {
    if (!j["component"].is_string()) ctx.Fail("\"component\" must name a component type");
    wanted = j["component"].get<std::string>();
    // Separates a misspelt type from a correct type that the object simply lacks, which fails at
    // the end.
    if (!Reflection::FindType(wanted)) ctx.Fail("unknown component type " + wanted);
  }
  // The first component that passes both tests wins: it must fit the field's own type and, when
  // one is named, be of that type or derived from it.
  for (const auto& c : o->Components()) {
    if (!fits(c.get())) continue;
    if (!wanted.empty()) {
      bool match = false;
      for (const TypeInfo* t = Reflection::TypeOf(typeid(*c)); t; t = t->Base())
        if (t->name == wanted) match = true;
      if (!match) continue;
    }
    return c.get();
  }
  ctx.Fail("object '" + j["ref"].get<std::string>() + "' has no " +
           (wanted.empty() ? std::string(fieldType) : wanted) + " component");
}

[[noreturn]] void ThrowArgumentError(std::string_view op, std::size_t index,
                                     std::string_view want) {
  // Arguments are converted when the operation is called, with no file location at hand, so this
  // is not a DataError.
  throw std::invalid_argument(Format("operation {0}: argument {1} must be {2}", op, index, want));
}

Value ValueFromJson(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  // This test must come before is_number, which is true for integers as well; otherwise 1 would
  // arrive as a float.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  ctx.Fail("an argument must be a number, a text, true, false or null");
}

void FieldCodec<CallList>::Load(CallList& out, const Json& j, LoadContext& ctx) {
  out.calls.clear();
  if (j.is_null()) return;
  const Json* list = &j;
  Json wrapped;
  if (j.is_object()) {
    // A single call may be written without a list; wrapping it lets one loop handle both forms.
    wrapped = Json::array({j});
    list = &wrapped;
  }
  if (!list->is_array()) ctx.Fail("expected a call {\"target\": ..., \"call\": ...} or a list");
  // The list gets its full size before the loop because the fix-ups keep pointers to its elements.
  // Growing or replacing it before RunDeferred would leave them dangling.
  out.calls.resize(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    if (!e.is_object() || !e.contains("target") || !e.contains("call") ||
        !e["target"].is_string() || !e["call"].is_string())
      ctx.Fail("a call needs \"target\" (an object path) and \"call\" (an operation)");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "call" && it.key() != "component" &&
          it.key() != "args")
        ctx.Fail("unknown key \"" + it.key() + "\" in a call");
    BoundCall& call = out.calls[i];
    call.op = e["call"].get<std::string>();
    if (e.contains("component")) call.component = e["component"].get<std::string>();
    if (e.contains("args")) {
      if (!e["args"].is_array()) ctx.Fail("\"args\" must be an array");
      for (const Json& a : e["args"]) call.args.push_back(ValueFromJson(a, ctx));
    }
    std::string path = e["target"].get<std::string>();
    BoundCall* slot = &call;
    ctx.Defer([slot, path, &ctx] {
      Object* o = ctx.ResolveObject(path);
      slot->target = Ref<Object>(o);
      // The receiver must exist, so that a typo fails at load and not at the click.
      for (const auto& c : o->Components()) {
        const TypeInfo* info = Reflection::TypeOf(typeid(*c));
        if (!info) continue;
        if (!slot->component.empty()) {
          bool match = false;
          for (const TypeInfo* t = info; t; t = t->Base())
            if (t->name == slot->component) match = true;
          if (!match) continue;
        }
        // This applies the same name, arity and type tests as CallOperation, so a binding accepted
        // here has a receiver as long as the object keeps that component.
        if (info->FindOp(slot->op, static_cast<int>(slot->args.size()))) return;
      }
      ctx.Fail(Format("no component of '{0}' has an operation {1} taking {2} arguments", path,
                      slot->op, slot->args.size()));
    });
  }
}

void FieldCodec<CallList>::Remap(CallList& v, const RemapTable& t) {
  // A target missing from the table, such as an object outside the copied template, keeps its
  // reference.
  for (BoundCall& c : v.calls)
    if (Object* old = c.target.get())
      if (Object* n = t.MapObject(old)) c.target = Ref<Object>(n);
}

void CallList::Invoke() const {
  for (const BoundCall& c : calls) {
    Object* o = c.target.get();
    // A target can disappear after loading; this call is logged and the remaining ones still run.
    if (!o) {
      Log::Error(Format("Bound call {0}: its target is gone", c.op));
      continue;
    }
    if (CallOperation(*o, c.op, c.args, c.component) == 0)
      Log::Error(Format("Bound call {0} on '{1}' has no receiver", c.op, o->Path()));
  }
}

}  // namespace engine
