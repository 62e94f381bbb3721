/*
 * Keeps the process-wide tables that describe component types, records and enums, and calls
 * component operations by name through them. Component types are entered under both a unique name
 * and their C++ type, and a clash at start-up ends the process. Lookups of fields and operations
 * begin at the given type and climb its chain of bases. CallOperation joins the two: it finds the
 * description of each component's type, picks the operation by name and argument count, and
 * invokes it.
 */
#include "platform/core/reflection.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

struct Registry {
  // Owns the descriptions; the two maps below hold plain pointers, which stay valid when this
  // vector grows because each TypeInfo is its own heap block.
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records;
  std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums;
};

Registry& Reg() {
  // Built on first use, so static initialisers in other source files can register types whatever
  // order they run in.
  static Registry r;
  return r;
}

}  // namespace

std::string CppTypeName(std::type_index type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : type.name();
  // The demangler allocates its result with malloc, so it is released with free; on failure the
  // pointer is null, which free accepts.
  std::free(readable);
  return out;
}

// ---------------------------------------------------------------- registry

TypeInfo& Reflection::AddType(std::string name, std::type_index type) {
  // Both clashes are checked before anything is stored, so a throw leaves the registry unchanged.
  Registry& r = Reg();
  if (auto it = r.byName.find(name); it != r.byName.end())
    throw std::logic_error(Format("Component types {0} and {1} are both registered as \"{2}\"",
                                  CppTypeName(it->second->type), CppTypeName(type), name));
  if (auto it = r.byType.find(type); it != r.byType.end())
    throw std::logic_error(Format("Component type {0} is registered twice, as \"{1}\" and \"{2}\"",
                                  CppTypeName(type), it->second->name, name));
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo* raw = info.get();
  r.types.push_back(std::move(info));
  r.byName[name] = raw;
  r.byType[type] = raw;
  return *raw;
}

TypeInfo& AddTypeAtStartUp(const char* name, std::type_index type) {
  try {
    return Reflection::AddType(name, type);
  } catch (const std::logic_error& e) {
    // Static registration runs before main: the log may not exist yet.
    std::fprintf(stderr, "[error] %s\n", e.what());
    std::fflush(stderr);
    // Ends the process without running static destructors or exit handlers, hence the explicit
    // flush before it.
    std::_Exit(EXIT_FAILURE);
  }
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
  // Unlike AddType, a second registration of the same type replaces the first, and references to
  // the earlier record become invalid.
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

const TypeInfo* TypeInfo::Base() const {
  // Looked up at each call rather than stored, so a type may be registered before its base. An
  // unregistered base ends the chain.
  return base ? Reflection::TypeOf(*base) : nullptr;
}

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    if (t->name == typeName) return true;
  return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  // The most derived type is searched first, so its field hides a base field of the same name;
  // ForEachField visits both.
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const FieldInfo& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

// A negative arity accepts any argument count. Otherwise a mismatch keeps the search going: with
// arity 1, a derived operation taking none is passed over for a base one of that name taking one.
const OpInfo* TypeInfo::FindOp(std::string_view op, int arity) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const OpInfo& o : t->ops)
      if (o.name == op && (arity < 0 || o.arity == arity)) return &o;
  return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
  for (const TypeInfo* t = this; t; t = t->Base())
    for (const FieldInfo& f : t->fields) fn(f);
}

const FieldInfo* RecordInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const std::string* EnumInfo::NameOf(int value) const {
  // When several names share a value, the first listed is returned.
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

std::optional<int> EnumInfo::ValueOf(std::string_view text) const {
  for (const auto& [n, v] : values)
    if (n == text) return v;
  return std::nullopt;
}

// ---------------------------------------------------------------- operations by name

[[noreturn]] void ThrowArgumentError(std::string_view op, std::size_t index,
                                     std::string_view want) {
  throw std::invalid_argument(Format("operation {0}: argument {1} must be {2}", op, index, want));
}

int CallOperation(Object& o, std::string_view op, std::span<const Value> args,
                  std::string_view componentType) {
  int receivers = 0;
  // Index loop: an operation may add components.
  for (std::size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsDestroyed()) continue;
    const TypeInfo* info = Reflection::TypeOf(typeid(*c));
    if (!info) continue;
    if (!componentType.empty() && !info->IsA(componentType)) continue;
    // The argument count must match exactly: Object::SendMessage passes one value, so only
    // operations of arity 1 receive it. A result of 0 makes it log an error.
    const OpInfo* found = info->FindOp(op, static_cast<int>(args.size()));
    if (!found) continue;
    ++receivers;
    found->invoke(c, args);
  }
  return receivers;
}

}  // namespace engine
