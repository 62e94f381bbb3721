// How field values are read from data (JSON) and how references in them are pointed at a
// template copy's own objects. Each field type has a FieldCodec: the built-in numbers, texts,
// vectors and colours, enumerations (by name), records (objects of their fields), lists,
// optionals, references, bound calls, templates, and the assets of NamedAsset. Specialise
// FieldCodec for a new field type, or NamedAsset for a new kind of asset named in data.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/data/call_list.h"
#include "platform/data/load_context.h"
#include "platform/data/named_asset.h"
#include "platform/data/template_ref.h"

namespace engine {

using Json = nlohmann::json;

// The data side of a registered field (FieldInfo::access). Dispatched through function
// pointers rather than virtual functions: a polymorphic class per field type would ship its
// long type name in the program, which the web build pays for in download size.
class FieldAccess {
 public:
  // `owner` is the Component* (for component fields) or the record itself.
  void Load(void* owner, const Json& j, LoadContext& ctx) const { load_(*this, owner, j, ctx); }
  // Rewrites references into a copied template; only called for remappable fields.
  void Remap(void* owner, const RemapTable& table) const { remap_(*this, owner, table); }
  // The field's value as a number, for fields declared with a range; none for other types.
  std::optional<double> Number(const void* owner) const { return number_(*this, owner); }

 protected:
  using LoadFn = void (*)(const FieldAccess&, void*, const Json&, LoadContext&);
  using RemapFn = void (*)(const FieldAccess&, void*, const RemapTable&);
  using NumberFn = std::optional<double> (*)(const FieldAccess&, const void*);
  FieldAccess(LoadFn load, RemapFn remap, NumberFn number)
      : load_(load), remap_(remap), number_(number) {}

 private:
  LoadFn load_;
  RemapFn remap_;
  NumberFn number_;
};

void LoadRecordFields(const RecordInfo& info, void* record, const Json& j, LoadContext& ctx);
void RemapRecordFields(const RecordInfo& info, void* record, const RemapTable& table);
int LoadEnumValue(const EnumInfo* info, std::string_view typeName, const Json& j, LoadContext& ctx);
std::string JsonTypeName(const Json& j);
// "#RRGGBB" or "#RRGGBBAA" (the # is optional).
bool ParseHexColor(std::string_view text, Color* out);

// How a field type is read from data and remapped in template copies. The generic form
// handles enums and records.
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

// Event fields take calls bound in data; their codec is in platform/data/event_binding.h,
// which the registering file must include.
class EventBase;
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<EventBase, T>>>;

// Plain values hold no references.
template <class T>
struct PlainCodec {
  static constexpr bool kRemappable = false;
  static void Remap(T&, const RemapTable&) {}
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
  static void Load(bool& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<int> : PlainCodec<int> {
  static void Load(int& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<unsigned> : PlainCodec<unsigned> {
  static void Load(unsigned& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<float> : PlainCodec<float> {
  static void Load(float& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
  static void Load(std::string& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2> {
  static void Load(Vec2& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3> {
  static void Load(Vec3& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> : PlainCodec<Color> {
  static void Load(Color& out, const Json& j, LoadContext& ctx);
};
// {"template": "Name"} or null (defined by the loader).
template <>
struct FieldCodec<TemplateRef> : PlainCodec<TemplateRef> {
  static void Load(TemplateRef& out, const Json& j, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::optional<T>> {
  static constexpr bool kRemappable = FieldCodec<T>::kRemappable;
  static void Load(std::optional<T>& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    // Loaded in place: a reference inside is written later, through its address.
    out.emplace();
    FieldCodec<T>::Load(*out, j, ctx);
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

// Assets named in data: the asset's name, or null.
template <class T>
struct FieldCodec<const T*, std::void_t<decltype(NamedAsset<T>::kExpected)>>
    : PlainCodec<const T*> {
  static void Load(const T*& out, const Json& j, LoadContext& ctx) {
    out = nullptr;
    if (j.is_null()) return;
    if (!j.is_string())
      ctx.Fail(std::string("expected ") + NamedAsset<T>::kExpected + " or null, got " +
               JsonTypeName(j));
    try {
      out = &NamedAsset<T>::Get(j.get<std::string>());
    } catch (const DataError& e) {
      ctx.Fail(e.what());
    }
  }
};

// References: {"ref": "Hero/Shotgun"} for an object, plus "component": "Weapon" to pick a
// component by type (without it, the first component of the field's type); null for none.
// `out` is written once the file's objects exist, so it must outlive the load of the file.
void LoadObjectRef(Ref<Object>& out, const Json& j, LoadContext& ctx);
// Checks the form of a non-null reference and returns its path.
std::string CheckObjectRef(const Json& j, LoadContext& ctx);
// A component reference, resolved once the file's objects exist: the first component of the
// object that `fits` (and is of the named type when the data names one) goes to `assign`.
// Plain function pointers keep the per-type code free of lambda type names, which the web
// build would otherwise ship for every referenced component type.
struct ComponentRefSlot {
  void* slot = nullptr;
  bool (*fits)(Component*) = nullptr;
  void (*assign)(void* slot, Component* c) = nullptr;
  std::string (*typeName)() = nullptr;
};
void DeferComponentRef(const ComponentRefSlot& ref, const Json& j, LoadContext& ctx);

template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kRemappable = true;
  static void Load(Ref<T>& out, const Json& j, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, Object>) {
      LoadObjectRef(out, j, ctx);
    } else {
      out = nullptr;
      if (j.is_null()) return;
      ComponentRefSlot ref;
      ref.slot = &out;
      ref.fits = +[](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
      ref.assign = +[](void* slot, Component* c) {
        *static_cast<Ref<T>*>(slot) = Ref<T>(dynamic_cast<T*>(c));
      };
      ref.typeName = &TypeNameFor;
      DeferComponentRef(ref, j, ctx);
    }
  }
  static void Remap(Ref<T>& ref, const RemapTable& table) {
    T* old = ref.get();
    if (!old) return;
    if constexpr (std::is_same_v<T, Object>) {
      if (Object* n = table.MapObject(old)) ref = Ref<Object>(n);
    } else {
      if (Component* n = table.MapComponent(old)) ref = Ref<T>(static_cast<T*>(n));
    }
  }
  static std::string TypeNameFor() {
    if (const TypeInfo* info = Reflection::TypeOf(typeid(T))) return info->name;
    return "fitting";  // an interface: "has no fitting component"
  }
};

// A call or a list of calls; every target and operation is checked once the file is built.
template <>
struct FieldCodec<CallList> {
  static constexpr bool kRemappable = true;
  static void Load(CallList& out, const Json& j, LoadContext& ctx);
  static void Remap(CallList& v, const RemapTable& t);
};

// An operation argument written in data: a number, a text, true, false or null.
Value ValueFromJson(const Json& j, LoadContext& ctx);

// ---------------------------------------------------------------- fields of a registration

// A member of a component (kComponent) or of a record, read through its codec.
template <class Owner, class M, class C, bool kComponent>
class MemberField final : public FieldAccess {
 public:
  explicit MemberField(M C::*member)
      : FieldAccess(&LoadMember, &RemapMember, &NumberOf), member_(member) {}

 private:
  static M& Of(const FieldAccess& a, void* owner) {
    return Self(owner)->*static_cast<const MemberField&>(a).member_;
  }
  static void LoadMember(const FieldAccess& a, void* owner, const Json& j, LoadContext& ctx) {
    FieldCodec<M>::Load(Of(a, owner), j, ctx);
  }
  static void RemapMember(const FieldAccess& a, void* owner, const RemapTable& table) {
    if constexpr (FieldCodec<M>::kRemappable) FieldCodec<M>::Remap(Of(a, owner), table);
  }
  static std::optional<double> NumberOf(const FieldAccess& a, const void* owner) {
    if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
      return static_cast<double>(Of(a, const_cast<void*>(owner)));
    } else {
      return std::nullopt;
    }
  }

  static Owner* Self(void* owner) {
    if constexpr (kComponent) {
      return static_cast<Owner*>(static_cast<Component*>(owner));
    } else {
      return static_cast<Owner*>(owner);
    }
  }
  M C::*member_;
};

template <class M>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class Owner, bool kComponent, class M, class C>
FieldInfo MakeFieldInfo(std::string name, M C::*member) {
  static_assert(std::is_base_of_v<C, Owner>);
  FieldInfo f;
  f.name = std::move(name);
  f.access = std::make_shared<MemberField<Owner, M, C, kComponent>>(member);
  f.remappable = FieldCodec<M>::kRemappable;
  if constexpr (kComponent && IsRef<M>::value) {
    f.isSet = [member](const Component& c) {
      return static_cast<bool>(static_cast<const Owner&>(c).*member);
    };
  }
  return f;
}

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M C::*member) {
  info_.fields.push_back(MakeFieldInfo<T, true>(std::move(name), member));
  return *this;
}

template <class T>
class RecordBuilder {
 public:
  using Self = T;
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <class M, class C>
  RecordBuilder& Field(std::string name, M C::*member) {
    FieldInfo f = MakeFieldInfo<T, false>(std::move(name), member);
    if (f.remappable) info_.hasRefs = true;
    info_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  RecordInfo& info_;
};

template <class T>
bool RegisterRecordType(const char* name, void (*describe)(RecordBuilder<T>&)) {
  RecordInfo& info = Reflection::AddRecord(name, typeid(T));
  RecordBuilder<T> builder(info);
  describe(builder);
  return true;
}

}  // namespace engine

#define WB_REGISTER_RECORD_IMPL(Type, Name, Id)                \
  static void Id(::engine::RecordBuilder<Type>& t);            \
  [[maybe_unused]] static const bool WB_CAT(Id, _registered) = \
      ::engine::RegisterRecordType<Type>(Name, &Id);           \
  static void Id([[maybe_unused]] ::engine::RecordBuilder<Type>& t)
#define WB_REGISTER_RECORD(Type, Name) \
  WB_REGISTER_RECORD_IMPL(Type, Name, WB_CAT(wb_describe_record_, __LINE__))
