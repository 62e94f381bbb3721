// The type registry: every component type registers once its name, factory, fields and the
// operations that named messages, delayed calls and data may call by name. Plain records
// (settings inside components) and enumerations (written by name) register the same way.
//
//   WB_REGISTER_COMPONENT(LivingBeing, "LivingBeing") {
//     t.WB_FIELD(startingHealth)
//      .Op("TakeDamage", &LivingBeing::TakeDamage);
//   }
//   WB_REGISTER_ENUM(SoundEffectType, "SoundEffectType", {{"ShotgunShot", 0}, ...});
//
// Core knows no data format: how a field is read from data and remapped in template copies
// is the data layer's part (platform/data/field_codec.h, which defines `Field`). A block that
// registers fields includes platform/data/reflect.h; one with operations only needs this.
// A name is taken once: a second type under a taken name stops the program at start-up.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/format.h"
#include "platform/core/value.h"

namespace engine {

class FieldAccess;  // how the data layer reads a field and remaps it (field_codec.h)

struct FieldInfo {
  std::string name;
  std::shared_ptr<const FieldAccess> access;
  // The field holds references that a template copy points at its own objects.
  bool remappable = false;
  // Declared with the field (Required, Range): the loader refuses data that leaves a required
  // reference empty or puts a number outside [min, max]; a component made in code without a
  // required reference is reported at its wake, which does not run.
  bool required = false;
  std::optional<std::pair<double, double>> range;
  // Whether a reference field names something; set by the data layer for references only.
  std::function<bool(const Component&)> isSet;
};

struct OpInfo {
  std::string name;
  int arity = 0;
  void invoke(Component* c, std::span<const Value> args) const { call(*this, c, args); }
  // The member function's bytes and one plain function per signature that calls it: a
  // std::function per operation would ship its lambda's long type name in the program.
  void (*call)(const OpInfo&, Component*, std::span<const Value>) = nullptr;
  alignas(std::max_align_t) unsigned char method[2 * sizeof(void*)] = {};
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::optional<std::type_index> base;
  // Plain function pointers: a std::function per registered type would carry its lambda's
  // long type name into the program, which the web build pays for in download size.
  std::unique_ptr<Component> (*create)() = nullptr;
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  bool (*isInstance)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const TypeInfo* Base() const;
  // This type or one of its registered bases is called `typeName`.
  bool IsA(std::string_view typeName) const;
  // Own fields first, then the base chain's.
  const FieldInfo* FindField(std::string_view field) const;
  // arity -1 matches any arity.
  const OpInfo* FindOp(std::string_view op, int arity = -1) const;
  void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  bool hasRefs = false;
  const FieldInfo* FindField(std::string_view field) const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* NameOf(int value) const;
  std::optional<int> ValueOf(std::string_view text) const;
};

class Reflection {
 public:
  // Throws std::logic_error, naming both types, when the name or the type is already taken.
  static TypeInfo& AddType(std::string name, std::type_index type);
  static const TypeInfo* FindType(std::string_view name);
  static const TypeInfo* TypeOf(std::type_index type);
  static const TypeInfo* TypeOf(const Component& c) { return TypeOf(typeid(c)); }
  static std::vector<const TypeInfo*> AllTypes();

  static RecordInfo& AddRecord(std::string name, std::type_index type);
  static const RecordInfo* FindRecord(std::type_index type);

  static EnumInfo& AddEnum(std::string name, std::type_index type);
  static const EnumInfo* FindEnum(std::type_index type);
};

// The readable C++ name of a type ("Whirlboom::Weapon"), for messages.
std::string CppTypeName(std::type_index type);

// The name of an enumeration value, or its number when it has no name.
template <class E>
std::string EnumName(E value) {
  int v = static_cast<int>(value);
  if (const EnumInfo* info = Reflection::FindEnum(typeid(E)))
    if (const std::string* n = info->NameOf(v)) return *n;
  return std::to_string(v);
}

// ---------------------------------------------------------------- operation arguments

[[noreturn]] void ThrowArgumentError(std::string_view op, std::size_t index, std::string_view want);
const EnumInfo* EnumInfoFor(std::type_index type);

// Returns by value: a parameter declared as const std::string& binds to the returned copy,
// which lives until the call ends.
template <class P>
std::remove_cvref_t<P> ValueAs(const Value& v, std::string_view op, std::size_t index) {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    ThrowArgumentError(op, index, "a boolean");
  } else if constexpr (std::is_enum_v<D>) {
    if (auto* i = std::get_if<int>(&v)) {
      const EnumInfo* info = EnumInfoFor(typeid(D));
      if (!info || info->NameOf(*i)) return static_cast<D>(*i);
      ThrowArgumentError(op, index, "a value of " + info->name);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
      if (const EnumInfo* info = EnumInfoFor(typeid(D)))
        if (auto n = info->ValueOf(*s)) return static_cast<D>(*n);
    }
    ThrowArgumentError(op, index, "an enumeration value");
  } else if constexpr (std::is_integral_v<D>) {
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
    if (auto* b = std::get_if<bool>(&v)) return static_cast<D>(*b);
    ThrowArgumentError(op, index, "an integer");
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    ThrowArgumentError(op, index, "a number");
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    if (auto* s = std::get_if<std::string>(&v)) return D(*s);
    ThrowArgumentError(op, index, "a text");
  } else if constexpr (std::is_same_v<D, Object*>) {
    if (auto* o = std::get_if<Object*>(&v)) return *o;
    if (auto* c = std::get_if<Component*>(&v)) return *c ? &(*c)->object() : nullptr;
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    ThrowArgumentError(op, index, "an object");
  } else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
    using C = std::remove_pointer_t<D>;
    if (auto* c = std::get_if<Component*>(&v)) {
      if (auto* t = dynamic_cast<C*>(*c)) return t;
      if (*c)
        if (auto* t = (*c)->object().template GetComponent<C>()) return t;
    }
    if (auto* o = std::get_if<Object*>(&v))
      if (*o)
        if (auto* t = (*o)->template GetComponent<C>()) return t;
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    ThrowArgumentError(op, index, "a component");
  } else {
    static_assert(sizeof(D) == 0, "unsupported operation parameter type");
  }
}

// Calls the operation `op` on the components of `o` that offer it with that many
// arguments (only those of type `componentType` when given). Returns how many ran.
int CallOperation(Object& o, std::string_view op, std::span<const Value> args,
                  std::string_view componentType = {});

// ---------------------------------------------------------------- builders

template <class T>
class TypeBuilder {
 public:
  using Self = T;
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = std::type_index(typeid(B));
    return *this;
  }

  // A value that data may set. Defined by the data layer: include platform/data/reflect.h.
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member);
  // The field just added is a reference the component cannot do without.
  TypeBuilder& Required() {
    FieldInfo& f = info_.fields.back();
    if (!f.isSet)
      throw std::logic_error(info_.name + "." + f.name + ": only a reference is required");
    f.required = true;
    return *this;
  }
  // The field just added is a number from lo to hi.
  TypeBuilder& Range(double lo, double hi) {
    info_.fields.back().range = std::pair(lo, hi);
    return *this;
  }

  template <class R, class C, class... P>
  TypeBuilder& Op(std::string name, R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    OpInfo op;
    op.name = name;
    op.arity = static_cast<int>(sizeof...(P));
    using Method = R (C::*)(P...);
    static_assert(sizeof(Method) <= sizeof(op.method));
    std::memcpy(op.method, &fn, sizeof(Method));
    op.call = +[](const OpInfo& self, Component* c, std::span<const Value> args) {
      Method m;
      std::memcpy(&m, self.method, sizeof(Method));
      Call(static_cast<T*>(c), m, self.name, args, std::index_sequence_for<P...>{});
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

 private:
  template <class R, class C, class... P, std::size_t... I>
  static void Call(T* self, R (C::*fn)(P...), const std::string& name, std::span<const Value> args,
                   std::index_sequence<I...>) {
    if (args.size() != sizeof...(P))
      ThrowArgumentError(name, args.size(), Format("{0} arguments", sizeof...(P)));
    (self->*fn)(ValueAs<P>(args[I], name, I)...);
  }
  TypeInfo& info_;
};

// The start-up form of Reflection::AddType: a taken name or type is written to the error
// output and ends the program, since a registry with two types under one name loads the
// wrong one silently.
TypeInfo& AddTypeAtStartUp(const char* name, std::type_index type);

template <class T>
bool RegisterComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = AddTypeAtStartUp(name, typeid(T));
  info.create = +[] { return std::unique_ptr<Component>(new T()); };
  info.clone = +[](const Component& c) {
    return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
  };
  info.isInstance = +[](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  TypeBuilder<T> builder(info);
  describe(builder);
  return true;
}

template <class E>
bool RegisterEnumType(const char* name, std::vector<std::pair<std::string, int>> values) {
  EnumInfo& info = Reflection::AddEnum(name, typeid(E));
  info.values = std::move(values);
  return true;
}

}  // namespace engine

#define WB_CAT_INNER(a, b) a##b
#define WB_CAT(a, b) WB_CAT_INNER(a, b)

#define WB_REGISTER_COMPONENT_IMPL(Type, Name, Id)             \
  static void Id(::engine::TypeBuilder<Type>& t);              \
  [[maybe_unused]] static const bool WB_CAT(Id, _registered) = \
      ::engine::RegisterComponentType<Type>(Name, &Id);        \
  static void Id([[maybe_unused]] ::engine::TypeBuilder<Type>& t)
#define WB_REGISTER_COMPONENT(Type, Name) \
  WB_REGISTER_COMPONENT_IMPL(Type, Name, WB_CAT(wb_describe_type_, __LINE__))

// Inside a registration block: a field whose data name is the member's own name, so the two
// cannot drift apart. `t.WB_FIELD(startingHealth).WB_FIELD(maxHealth)`.
#define WB_FIELD(member) Field(#member, &std::remove_reference_t<decltype(t)>::Self::member)

#define WB_REGISTER_ENUM(Type, Name, ...)                                    \
  [[maybe_unused]] static const bool WB_CAT(wb_enum_registered_, __LINE__) = \
      ::engine::RegisterEnumType<Type>(Name, __VA_ARGS__)
