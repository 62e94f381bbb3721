// Reflection: every component type registers once its name, factory, fields (the tuning
// values and references that data may set) and the operations that data, messages and
// delayed calls may call by name. Plain records (arrays of settings inside components) and
// enumerations (written by name in data) register the same way.
//
//   WB_REGISTER_COMPONENT(LivingBeing, "LivingBeing") {
//     t.WB_FIELD(startingHealth)
//      .Op("TakeDamage", &LivingBeing::TakeDamage);
//   }
//   WB_REGISTER_ENUM(SoundEffectType, "SoundEffectType", {{"ShotgunShot", 0}, ...});
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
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

using Json = nlohmann::json;

// Declared ahead because the function types in FieldInfo mention both classes before they are
// defined.
class LoadContext;
class RemapTable;

// One field with its C++ type erased: the builders below create functions that remember the member
// pointer and the codec, so loaders can handle fields of different types alike.
struct FieldInfo {
  std::string name;
  // `owner` is the Component* (for component fields) or the record itself.
  std::function<void(void* owner, const Json&, LoadContext&)> load;
  // Rewrites references into a copied template; empty for fields without references.
  std::function<void(void* owner, const RemapTable&)> remap;
};

// An operation with its signature erased. The arity is the number of C++ parameters and is what
// lookups compare with the number of supplied arguments.
struct OpInfo {
  std::string name;
  int arity = 0;
  // The component must be of the registering type or derived from it, as the pointer is cast down
  // without a check.
  std::function<void(Component*, std::span<const Value>)> invoke;
};

// Describes one component type: how to make, copy and recognise it, and what data may set or call
// on it. Inherited fields and operations are not copied in; lookups reach them through base.
class TypeInfo {
 public:
  std::string name;
  // std::type_index has no default constructor, so void stands in until AddType sets the real
  // type.
  std::type_index type = typeid(void);
  // Set by TypeBuilder::Base. Without that call the type inherits no registered fields or
  // operations, even if its C++ base class has some.
  std::optional<std::type_index> base;
  std::function<std::unique_ptr<Component>()> create;
  // Goes through the class's copy constructor. References inside the copy are a separate matter,
  // handled by each field's remap.
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  // True for derived classes too, and false for a null pointer.
  std::function<bool(const Component*)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const TypeInfo* Base() const;
  // Own fields first, then the base chain's.
  const FieldInfo* FindField(std::string_view field) const;
  // arity -1 matches any arity.
  const OpInfo* FindOp(std::string_view op, int arity = -1) const;
  void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

// The description of a plain settings struct. Unlike TypeInfo it has no base chain, so each field
// must be registered on the record itself.
struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  // Set by RecordBuilder when some field's codec is remappable. It can be true without any actual
  // reference, because a nested record counts as remappable whatever it contains.
  bool hasRefs = false;
  const FieldInfo* FindField(std::string_view field) const;
};

// Links the names used in data with the numeric values of an enumeration. Both lookups are linear
// and return the first match in registration order.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* NameOf(int value) const;
  std::optional<int> ValueOf(std::string_view text) const;
};

// The access point to the registry. The Add functions return a reference for the caller to fill
// in; the lookups return borrowed pointers, null when nothing matches, which callers must not
// delete.
class Reflection {
 public:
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

// The name of an enumeration value, or its number when it has no name.
template <class E>
std::string EnumName(E value) {
  int v = static_cast<int>(value);
  // An unregistered enumeration takes the same way out as an unnamed value: with value 7 the
  // result is "7".
  if (const EnumInfo* info = Reflection::FindEnum(typeid(E)))
    if (const std::string* n = info->NameOf(v)) return *n;
  return std::to_string(v);
}

// ---------------------------------------------------------------- loading context

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the loader is (file, object path, component, field) so that every error names it,
// the objects of the file by path, and fix-ups that run once all objects exist.
class LoadContext {
 public:
  // These four make up the location used in errors. They are public because loading code updates
  // them as it moves from object to object and from field to field.
  std::string file;
  std::string objectPath;
  std::string componentType;
  // A path inside the component, such as "waves[0].count". Codecs that go deeper extend it and
  // restore it when they return.
  std::string field;

  // Marked noreturn because codecs rely on it: after a failed check they go straight on to use the
  // value, with no return in between.
  [[noreturn]] void Fail(std::string_view problem) const;
  std::string Where() const;
  // Runs fn after every object of the file exists, with this location for its errors.
  void Defer(std::function<void()> fn);
  // Call it once every object has its path registered; a reference to a path still missing at that
  // time is an error.
  void RunDeferred();
  // The object at a path of this file ("Hero/Shotgun"); fails when absent or ambiguous.
  Object* ResolveObject(std::string_view path) const;
  // Does not take ownership: the object must outlive every ResolveObject call for its path.
  void RegisterPath(const std::string& path, Object* o);

 private:
  // A postponed action with its own copy of the location, which RunDeferred puts back into the
  // context before it runs the action.
  struct Fixup {
    std::string objectPath, componentType, field;
    std::function<void()> fn;
  };
  std::vector<Fixup> fixups_;
  std::unordered_map<std::string, Object*> paths_;
  // Holds just the paths that were registered more than once, with the number of extra
  // registrations.
  std::unordered_map<std::string, int> duplicates_;
};

// Maps the objects and components of a template to those of its copy. Templates are small,
// so flat lists serve; a table that is cleared and used again allocates nothing.
class RemapTable {
 public:
  void AddObject(const Object* from, Object* to) { objects_.emplace_back(from, to); }
  void AddComponent(const Component* from, Component* to) { components_.emplace_back(from, to); }
  Object* MapObject(const Object* from) const {
    for (const auto& [f, t] : objects_)
      if (f == from) return t;
    return nullptr;
  }
  Component* MapComponent(const Component* from) const {
    for (const auto& [f, t] : components_)
      if (f == from) return t;
    return nullptr;
  }
  void Clear() {
    objects_.clear();
    components_.clear();
  }

 private:
  std::vector<std::pair<const Object*, Object*>> objects_;
  std::vector<std::pair<const Component*, Component*>> components_;
};

// ---------------------------------------------------------------- field codecs

void LoadRecordFields(const RecordInfo& info, void* record, const Json& j, LoadContext& ctx);
void RemapRecordFields(const RecordInfo& info, void* record, const RemapTable& table);
int LoadEnumValue(const EnumInfo* info, std::string_view typeName, const Json& j, LoadContext& ctx);
std::string JsonTypeName(const Json& j);
// "#RRGGBB" or "#RRGGBBAA" (the # is optional).
bool ParseHexColor(std::string_view text, Color* out);

// How a field type is read from data and remapped in template copies. Specialise for new
// field types (sprites, clips, ...). The generic form handles enums and records.
template <class T, class Enable = void>
struct FieldCodec {
  static constexpr bool kRemappable = std::is_class_v<T>;
  static void Load(T& out, const Json& j, LoadContext& ctx) {
    if constexpr (std::is_enum_v<T>) {
      out =
          static_cast<T>(LoadEnumValue(Reflection::FindEnum(typeid(T)), typeid(T).name(), j, ctx));
    } else if constexpr (std::is_class_v<T>) {
      const RecordInfo* info = Reflection::FindRecord(typeid(T));
      if (!info) ctx.Fail("this field's type is not registered for data");
      LoadRecordFields(*info, &out, j, ctx);
    } else {
      static_assert(std::is_enum_v<T> || std::is_class_v<T>, "no codec for this field type");
    }
  }
  static void Remap(T& value, const RemapTable& table) {
    if constexpr (std::is_class_v<T>) {
      if (const RecordInfo* info = Reflection::FindRecord(typeid(T)); info && info->hasRefs)
        RemapRecordFields(*info, &value, table);
    }
  }
};

template <>
struct FieldCodec<bool> {
  // False makes the builders leave FieldInfo::remap empty, so that copying a template does no work
  // for such a field. The same goes for the other plain types below.
  static constexpr bool kRemappable = false;
  static void Load(bool& out, const Json& j, LoadContext& ctx);
  static void Remap(bool&, const RemapTable&) {}
};
template <>
struct FieldCodec<int> {
  static constexpr bool kRemappable = false;
  static void Load(int& out, const Json& j, LoadContext& ctx);
  static void Remap(int&, const RemapTable&) {}
};
template <>
struct FieldCodec<unsigned> {
  static constexpr bool kRemappable = false;
  static void Load(unsigned& out, const Json& j, LoadContext& ctx);
  static void Remap(unsigned&, const RemapTable&) {}
};
template <>
struct FieldCodec<float> {
  static constexpr bool kRemappable = false;
  static void Load(float& out, const Json& j, LoadContext& ctx);
  static void Remap(float&, const RemapTable&) {}
};
template <>
struct FieldCodec<std::string> {
  static constexpr bool kRemappable = false;
  static void Load(std::string& out, const Json& j, LoadContext& ctx);
  static void Remap(std::string&, const RemapTable&) {}
};
template <>
struct FieldCodec<Vec2> {
  static constexpr bool kRemappable = false;
  static void Load(Vec2& out, const Json& j, LoadContext& ctx);
  static void Remap(Vec2&, const RemapTable&) {}
};
template <>
struct FieldCodec<Vec3> {
  static constexpr bool kRemappable = false;
  static void Load(Vec3& out, const Json& j, LoadContext& ctx);
  static void Remap(Vec3&, const RemapTable&) {}
};
template <>
struct FieldCodec<Color> {
  static constexpr bool kRemappable = false;
  static void Load(Color& out, const Json& j, LoadContext& ctx);
  static void Remap(Color&, const RemapTable&) {}
};
template <class T>
struct FieldCodec<std::optional<T>> {
  // Wrappers take this from the wrapped type, so an optional int costs nothing when references are
  // remapped.
  static constexpr bool kRemappable = FieldCodec<T>::kRemappable;
  static void Load(std::optional<T>& out, const Json& j, LoadContext& ctx) {
    // null is a value of its own here and empties the optional, whereas leaving the key out of the
    // data keeps what the field had.
    if (j.is_null()) {
      out.reset();
      return;
    }
    T v{};
    FieldCodec<T>::Load(v, j, ctx);
    out = std::move(v);
  }
  static void Remap(std::optional<T>& v, const RemapTable& t) {
    if (v) FieldCodec<T>::Remap(*v, t);
  }
};
template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
  static constexpr bool kRemappable = FieldCodec<T>::kRemappable;
  static void Load(std::vector<T, A>& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array, got " + JsonTypeName(j));
    out.clear();
    out.resize(j.size());
    std::string base = ctx.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.field = base + "[" + std::to_string(i) + "]";
      FieldCodec<T>::Load(out[i], j[i], ctx);
    }
    ctx.field = base;
  }
  static void Remap(std::vector<T, A>& v, const RemapTable& t) {
    for (T& e : v) FieldCodec<T>::Remap(e, t);
  }
};

// References: {"ref": "Hero/Shotgun"} for an object, plus "component": "Weapon" to pick a
// component by type (without it, the first component of the field's type); null for none.
void LoadObjectRef(Ref<Object>& out, const Json& j, LoadContext& ctx);
// j must already have been checked to hold a text under "ref", since the failure message reads it
// without a test.
Component* FindComponentForRef(Object* o, const Json& j, LoadContext& ctx,
                               const std::function<bool(Component*)>& fits,
                               std::string_view fieldType);

template <class T>
struct FieldCodec<Ref<T>> {
  // Makes the builders create a remap function, through which a copy's reference can be turned
  // from the template's object to its counterpart in the copy.
  static constexpr bool kRemappable = true;
  static void Load(Ref<T>& out, const Json& j, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, Object>) {
      LoadObjectRef(out, j, ctx);
    } else {
      out = nullptr;
      if (j.is_null()) return;
      Ref<Object> target;
      LoadObjectRef(target, j, ctx);  // validates the form; resolves later
      Ref<T>* slot = &out;
      // The fix-up keeps its own copy of the JSON, because j is just a reference to the caller's
      // document and may not last until then.
      Json copy = j;
      ctx.Defer([slot, copy, &ctx] {
        Object* o = ctx.ResolveObject(copy.at("ref").template get<std::string>());
        // The predicate uses dynamic_cast, so a field of a base class type accepts any component
        // derived from it.
        Component* c = FindComponentForRef(
            o, copy, ctx, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            TypeNameFor());
        *slot = Ref<T>(dynamic_cast<T*>(c));
      });
    }
  }
  static void Remap(Ref<T>& ref, const RemapTable& table) {
    T* old = ref.get();
    // An empty reference stays empty; there is nothing to look up.
    if (!old) return;
    if constexpr (std::is_same_v<T, Object>) {
      if (Object* n = table.MapObject(old)) ref = Ref<Object>(n);
    } else {
      // The cast is unchecked, so the table must pair each component with a copy of the same type.
      if (Component* n = table.MapComponent(old)) ref = Ref<T>(static_cast<T*>(n));
    }
  }
  // Looked up at the time of use, when static registration has normally finished, and not fixed
  // when the codec is instantiated.
  static std::string TypeNameFor() {
    if (const TypeInfo* info = Reflection::TypeOf(typeid(T))) return info->name;
    return "component";
  }
};

// ---------------------------------------------------------------- operation arguments

[[noreturn]] void ThrowArgumentError(std::string_view op, std::size_t index, std::string_view want);
const EnumInfo* EnumInfoFor(std::type_index type);

// Returns by value: a parameter declared as const std::string& binds to the returned copy,
// which lives until the call ends.
template <class P>
std::remove_cvref_t<P> ValueAs(const Value& v, std::string_view op, std::size_t index) {
  using D = std::remove_cvref_t<P>;
  // bool has to come before the integral branch, as is_integral_v is true for bool as well. An int
  // is accepted, so 1 in data can serve as true.
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    ThrowArgumentError(op, index, "a boolean");
  } else if constexpr (std::is_enum_v<D>) {
    // A number is cast as it is, without a check against the registered values; a text must be a
    // registered name or the call is refused.
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    if (auto* s = std::get_if<std::string>(&v)) {
      if (const EnumInfo* info = EnumInfoFor(typeid(D)))
        if (auto n = info->ValueOf(*s)) return static_cast<D>(*n);
    }
    ThrowArgumentError(op, index, "an enumeration value");
  } else if constexpr (std::is_integral_v<D>) {
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    // The fraction is cut off towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
    if (auto* b = std::get_if<bool>(&v)) return static_cast<D>(*b);
    ThrowArgumentError(op, index, "an integer");
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
    if (auto* i = std::get_if<int>(&v)) return static_cast<D>(*i);
    ThrowArgumentError(op, index, "a number");
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    // For a string_view parameter the result points into v, so the argument value must live until
    // the operation returns.
    if (auto* s = std::get_if<std::string>(&v)) return D(*s);
    ThrowArgumentError(op, index, "a text");
  } else if constexpr (std::is_same_v<D, Object*>) {
    if (auto* o = std::get_if<Object*>(&v)) return *o;
    // A component stands for the object it belongs to, and a null component gives a null object.
    if (auto* c = std::get_if<Component*>(&v)) return *c ? &(*c)->object() : nullptr;
    // null in data arrives as monostate and becomes a null pointer, so operations that take
    // objects or components must be ready for one.
    if (std::holds_alternative<std::monostate>(v)) return nullptr;
    ThrowArgumentError(op, index, "an object");
  } else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
    using C = std::remove_pointer_t<D>;
    if (auto* c = std::get_if<Component*>(&v)) {
      // If the component itself is not a C, a C on the same object is used in its place, so the
      // caller may pass any component of the right object.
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
    // sizeof is never 0, and because the condition depends on D the assertion fires just for
    // parameter types that no branch above handles.
    static_assert(sizeof(D) == 0, "unsupported operation parameter type");
  }
}

// ---------------------------------------------------------------- builders

template <class T>
class TypeBuilder {
 public:
  using Self = T;
  // Keeps a reference to the registry's entry, so each chained call below writes straight into it.
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    // Stores the type's index and not its description, which allows the base class to register
    // later.
    info_.base = std::type_index(typeid(B));
    return *this;
  }

  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    // C is the class that declares the member. It may be a base of T, so inherited members can be
    // registered on the derived type.
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.load = [member](void* owner, const Json& j, LoadContext& ctx) {
      // The cast takes two steps because owner was made from a Component*. Going from void*
      // directly to T* would give a wrong address if Component is not at the start of T.
      T* self = static_cast<T*>(static_cast<Component*>(owner));
      FieldCodec<M>::Load(self->*member, j, ctx);
    };
    if constexpr (FieldCodec<M>::kRemappable) {
      f.remap = [member](void* owner, const RemapTable& table) {
        T* self = static_cast<T*>(static_cast<Component*>(owner));
        FieldCodec<M>::Remap(self->*member, table);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Matches non-const member functions; a const one does not fit this pointer type, and an
  // overloaded one needs a cast to pick the version. The return value is dropped.
  template <class R, class C, class... P>
  TypeBuilder& Op(std::string name, R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    OpInfo op;
    op.name = name;
    op.arity = static_cast<int>(sizeof...(P));
    // The lambda keeps its own copy of the name for error messages, since it outlives this call.
    op.invoke = [fn, name](Component* c, std::span<const Value> args) {
      T* self = static_cast<T*>(c);
      Call(self, fn, name, args, std::index_sequence_for<P...>{});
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

template <class T>
class RecordBuilder {
 public:
  using Self = T;
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <class M, class C>
  RecordBuilder& Field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.load = [member](void* owner, const Json& j, LoadContext& ctx) {
      // One cast is enough here, unlike in TypeBuilder, because the owner passed for a record is
      // the address of the T itself.
      FieldCodec<M>::Load(static_cast<T*>(owner)->*member, j, ctx);
    };
    if constexpr (FieldCodec<M>::kRemappable) {
      // Lets FieldCodec::Remap pass over records in which no field asked for remapping.
      info_.hasRefs = true;
      f.remap = [member](void* owner, const RemapTable& table) {
        FieldCodec<M>::Remap(static_cast<T*>(owner)->*member, table);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  RecordInfo& info_;
};

// The constant true is there to initialise a static variable, which is how the macros below get
// this to run before main. T needs a default and a copy constructor.
template <class T>
bool RegisterComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = Reflection::AddType(name, typeid(T));
  info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.clone = [](const Component& c) {
    // Copies exactly a T. A component of a class derived from T would lose its derived part, so
    // take the TypeInfo from the component's run-time type.
    return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
  };
  info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  TypeBuilder<T> builder(info);
  describe(builder);
  return true;
}

template <class T>
bool RegisterRecordType(const char* name, void (*describe)(RecordBuilder<T>&)) {
  RecordInfo& info = Reflection::AddRecord(name, typeid(T));
  RecordBuilder<T> builder(info);
  describe(builder);
  return true;
}

template <class E>
bool RegisterEnumType(const char* name, std::vector<std::pair<std::string, int>> values) {
  EnumInfo& info = Reflection::AddEnum(name, typeid(E));
  info.values = std::move(values);
  return true;
}

// Calls the operation `op` on the components of `o` that offer it with that many
// arguments (only those of type `componentType` when given). Returns how many ran.
int CallOperation(Object& o, std::string_view op, std::span<const Value> args,
                  std::string_view componentType = {});

// Calls bound in data: {"target": "LevelController", "call": "PauseGameplay"}, optionally
// with "component": "LevelController" and "args": [1]. Used by buttons and animation events.
struct BoundCall {
  // Empty until the deferred fix-up has resolved the path, and empty again to Invoke if the object
  // is gone.
  Ref<Object> target;
  // An empty name puts no limit on the type, so each component of the target that offers the
  // operation is called.
  std::string component;
  std::string op;
  // Their number is part of the match: an operation with a different parameter count is not
  // called.
  std::vector<Value> args;
};

struct CallList {
  std::vector<BoundCall> calls;
  // Runs every call in order; a call without receiver is an error in the log. Exceptions
  // from the operations propagate.
  void Invoke() const;
  bool Empty() const { return calls.empty(); }
};

template <>
struct FieldCodec<CallList> {
  // The targets are object references, so they must follow a copied template like any Ref field.
  static constexpr bool kRemappable = true;
  // Accepts null, a single call object or an array of calls.
  static void Load(CallList& out, const Json& j, LoadContext& ctx);
  static void Remap(CallList& v, const RemapTable& t);
};

Value ValueFromJson(const Json& j, LoadContext& ctx);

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

#define WB_REGISTER_RECORD_IMPL(Type, Name, Id)                \
  static void Id(::engine::RecordBuilder<Type>& t);            \
  [[maybe_unused]] static const bool WB_CAT(Id, _registered) = \
      ::engine::RegisterRecordType<Type>(Name, &Id);           \
  static void Id([[maybe_unused]] ::engine::RecordBuilder<Type>& t)
#define WB_REGISTER_RECORD(Type, Name) \
  WB_REGISTER_RECORD_IMPL(Type, Name, WB_CAT(wb_describe_record_, __LINE__))

// Inside a registration block: a field whose data name is the member's own name, so the two
// cannot drift apart. `t.WB_FIELD(startingHealth).WB_FIELD(maxHealth)`.
#define WB_FIELD(member) Field(#member, &std::remove_reference_t<decltype(t)>::Self::member)

#define WB_REGISTER_ENUM(Type, Name, ...)                                    \
  [[maybe_unused]] static const bool WB_CAT(wb_enum_registered_, __LINE__) = \
      ::engine::RegisterEnumType<Type>(Name, __VA_ARGS__)
