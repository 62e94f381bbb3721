/*
 * Turns parsed JSON into typed values and stops at the first mismatch through ctx.Fail, on which
 * the code relies not to return. Plain values are written at once. References and bound calls take
 * two steps: their form is checked now, and a function given to ctx.Defer finds the objects later,
 * so the destination must keep its address until then. The Remap functions serve copies, pointing
 * references at the objects a RemapTable gives for the old ones.
 */
#include "platform/data/field_codec.h"

#include <cmath>
#include <limits>

#include "platform/core/object.h"

namespace engine {

// ---------------------------------------------------------------- codecs

std::string JsonTypeName(const Json& j) {
  // The words include their article because they end messages of the form "expected ..., got an
  // array".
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
    // Binary and discarded values, which JSON text does not produce.
    default:
      return "an unknown value";
  }
}

void FieldCodec<bool>::Load(bool& out, const Json& j, LoadContext& ctx) {
  // There is no conversion from numbers or texts: 0 and "true" are refused.
  if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(j));
  out = j.get<bool>();
}

void FieldCodec<int>::Load(int& out, const Json& j, LoadContext& ctx) {
  // True for signed and unsigned storage alike, but not for 2.0, which is a floating-point number.
  if (!j.is_number_integer()) ctx.Fail("expected an integer, got " + JsonTypeName(j));
  // Above the range of long long, an unsigned value would wrap to a negative one.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(
                                                                  std::numeric_limits<int>::max()))
    ctx.Fail("integer out of range");
  // Safe from wrapping after the check above. This second test catches values below the range,
  // such as -2147483649.
  long long v = j.get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    ctx.Fail("integer out of range");
  out = static_cast<int>(v);
}

void FieldCodec<unsigned>::Load(unsigned& out, const Json& j, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.Fail("expected a whole number, got " + JsonTypeName(j));
  // The parser stores integers without a minus sign as unsigned, so 4294967296 is refused here,
  // while -1 goes on to the signed path and its own message.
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

namespace {

// A JSON number as a float; fails when it would become infinite (a position of 1e39).
float FiniteFloat(const Json& j, LoadContext& ctx) {
  const double v = j.get<double>();
  // Written as a negated <= so that NaN, for which each comparison is false, fails as well.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
    ctx.Fail(Format("the number {0} is too large", j.dump()));
  return static_cast<float>(v);
}

}  // namespace

void FieldCodec<float>::Load(float& out, const Json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(j));
  out = FiniteFloat(j, ctx);
}

void FieldCodec<std::string>::Load(std::string& out, const Json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a text, got " + JsonTypeName(j));
  out = j.get<std::string>();
}

namespace {

// Writes just the elements present, so the values the caller put in out beforehand serve as
// defaults for the missing ones.
void LoadFloats(float* out, std::size_t minCount, std::size_t maxCount, const Json& j,
                LoadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
    ctx.Fail(Format("expected {0} as an array of {1} to {2} numbers, got {3}", what, minCount,
                    maxCount, JsonTypeName(j)));
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail(Format("expected numbers in {0}", what));
    out[i] = FiniteFloat(j[i], ctx);
  }
}

// The value of a hex digit in either case, 'b' and 'B' being 11, or -1 for another character.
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
  float v[3] = {0, 0, 0};
  // Two numbers are enough: [3, 4] becomes (3, 4, 0).
  LoadFloats(v, 2, 3, j, ctx, "a vector");
  out = {v[0], v[1], v[2]};
}

// The leading '#' is optional. When the result is false, *out has not been touched.
bool ParseHexColor(std::string_view s, Color* out) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return false;
  // Six digits leave alpha at 255, which is opaque.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < s.size() / 2; ++i) {
    int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "#FF8000" gives 255, 128 and 0, so the colour is about (1, 0.502, 0, 1).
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
  // Numbers in an array are taken as they are, neither divided by 255 nor limited to 0..1. With
  // three of them alpha stays 1.
  float v[4] = {1, 1, 1, 1};
  LoadFloats(v, 3, 4, j, ctx, "a colour");
  out = {v[0], v[1], v[2], v[3]};
}

// Goes through the keys of the JSON, not the fields of the record, so a field the data leaves out
// keeps the value it had.
void LoadRecordFields(const RecordInfo& info, void* record, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object (" + info.name + "), got " + JsonTypeName(j));
  // The path of the field being loaded, used to tell where a failure is. Each key is added to this
  // saved base, not to the previous key, and nested records extend it further, as in "a.b.c".
  std::string base = ctx.field;
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.field = base + "." + it.key();
    const FieldInfo* f = info.FindField(it.key());
    if (!f) ctx.Fail("unknown field of " + info.name);
    f->access->Load(record, it.value(), ctx);
  }
  // Back to the caller's path, so that its later messages do not name the last key read here.
  ctx.field = base;
}

void RemapRecordFields(const RecordInfo& info, void* record, const RemapTable& table) {
  // Fields without references are skipped; a copy can keep their values unchanged.
  for (const FieldInfo& f : info.fields)
    if (f.remappable) f.access->Remap(record, table);
}

int LoadEnumValue(const EnumInfo* info, std::string_view typeName, const Json& j,
                  LoadContext& ctx) {
  // A null info means the type was not found, so nothing below may use it before this check.
  if (!info) ctx.Fail("enumeration " + std::string(typeName) + " is not registered");
  if (j.is_string()) {
    if (auto v = info->ValueOf(j.get<std::string>())) return *v;
    std::string names;
    // Lists the accepted names, so that a typo can be corrected from the message alone.
    for (const auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
    ctx.Fail("unknown " + info->name + " value \"" + j.get<std::string>() + "\" (one of " + names +
             ")");
  }
  if (j.is_number_integer()) {
    // Compared unnarrowed, so that 4294967296 is not taken for 0.
    const bool inRange = j.is_number_unsigned()
                             ? j.get<unsigned long long>() <=
                                   static_cast<unsigned long long>(std::numeric_limits<int>::max())
                             : j.get<long long>() >= std::numeric_limits<int>::min() &&
                                   j.get<long long>() <= std::numeric_limits<int>::max();
    // The range test comes first because get<int> narrows. A number in range must still belong to
    // a named value.
    if (inRange && info->NameOf(j.get<int>())) return j.get<int>();
    ctx.Fail(Format("{0} has no value {1}", info->name, j.dump()));
  }
  // No return follows: the function counts on Fail leaving by exception or not at all.
  ctx.Fail("expected a " + info->name + " name, got " + JsonTypeName(j));
}

std::string CheckObjectRef(const Json& j, LoadContext& ctx) {
  // contains comes before the lookup, because reading a missing key of a const Json is undefined.
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
    ctx.Fail("expected a reference {\"ref\": \"path\"} or null, got " + JsonTypeName(j));
  // Extra keys are refused, so a misspelt "component" is not quietly ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "ref" && it.key() != "component")
      ctx.Fail("unknown key \"" + it.key() + "\" in a reference");
  if (j.contains("component") && !j["component"].is_string())
    ctx.Fail("\"component\" must name a component type, got " + JsonTypeName(j["component"]));
  return j["ref"].get<std::string>();
}

void LoadObjectRef(Ref<Object>& out, const Json& j, LoadContext& ctx) {
  // Cleared first, so that null in the data means no target, and an old target does not linger
  // until the deferred step.
  out = nullptr;
  if (j.is_null()) return;
  std::string path = CheckObjectRef(j, ctx);
  Ref<Object>* slot = &out;
  // Runs later, when objects named further on in the data can be found. It holds the address of
  // out and a reference to ctx, so both must still be in place then; the path is copied.
  ctx.Defer([slot, path, &ctx] { *slot = Ref<Object>(ctx.ResolveObject(path)); });
}

namespace {

// Returns the first component, in the object's order, that fits the field's C++ type and, if the
// data names a type, is also of that type. With two that match, the earlier one is taken.
Component* FindComponentForRef(Object* o, const Json& j, LoadContext& ctx, bool (*fits)(Component*),
                               std::string_view fieldType) {
  std::string wanted;
  if (j.contains("component")) {
    if (!j["component"].is_string()) ctx.Fail("\"component\" must name a component type");
    wanted = j["component"].get<std::string>();
    // Checked apart from the search, so that a misspelt type is not reported as a component the
    // object lacks.
    if (!Reflection::FindType(wanted)) ctx.Fail("unknown component type " + wanted);
  }
  for (const auto& c : o->Components()) {
    if (!fits(c.get())) continue;
    if (!wanted.empty()) {
      // A component whose type is not registered cannot be matched to a name, so it is passed over
      // when one is given.
      const TypeInfo* info = Reflection::TypeOf(typeid(*c));
      if (!info || !info->IsA(wanted)) continue;
    }
    return c.get();
  }
  ctx.Fail("object '" + j["ref"].get<std::string>() + "' has no " +
           (wanted.empty() ? std::string(fieldType) : wanted) + " component");
}

}  // namespace

void DeferComponentRef(const ComponentRefSlot& ref, const Json& j, LoadContext& ctx) {
  std::string path = CheckObjectRef(j, ctx);
  // Takes copies of the slot description and the JSON, since the originals may be gone when this
  // runs.
  ctx.Defer([ref, path = std::move(path), copy = j, &ctx] {
    Object* o = ctx.ResolveObject(path);
    ref.assign(ref.slot, FindComponentForRef(o, copy, ctx, ref.fits, ref.typeName()));
  });
}

Value ValueFromJson(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  // Must come before is_number, which is true for integers too: 1 becomes an int and 1.0 a float.
  if (j.is_number_integer()) {
    int n = 0;
    // Borrows the int codec for its range check, so 3000000000 fails instead of wrapping.
    FieldCodec<int>::Load(n, j, ctx);
    return n;
  }
  if (j.is_number()) return FiniteFloat(j, ctx);
  if (j.is_string()) return j.get<std::string>();
  ctx.Fail("an argument must be a number, a text, true, false or null");
}

void FieldCodec<CallList>::Load(CallList& out, const Json& j, LoadContext& ctx) {
  out.calls.clear();
  if (j.is_null()) return;
  const Json* list = &j;
  // Holds the one-element list made from a single call object. It is declared out here because
  // list points to it until the loop ends.
  Json wrapped;
  if (j.is_object()) {
    wrapped = Json::array({j});
    list = &wrapped;
  }
  if (!list->is_array()) ctx.Fail("expected a call {\"target\": ..., \"call\": ...} or a list");
  // Sized once before the loop, because the deferred functions keep pointers to the elements;
  // growing the list call by call could move them. For the same reason the list must not be
  // resized before those functions have run.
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
    // op is only a view, and the temporary string ends with this statement, so the view must be of
    // the interned copy.
    call.op = InternCallName(e["call"].get<std::string>());
    if (e.contains("component")) {
      if (!e["component"].is_string())
        ctx.Fail("\"component\" must name a component type, got " + JsonTypeName(e["component"]));
      call.component = InternCallName(e["component"].get<std::string>());
    }
    if (e.contains("args")) {
      if (!e["args"].is_array()) ctx.Fail("\"args\" must be an array");
      for (const Json& a : e["args"]) call.args.push_back(ValueFromJson(a, ctx));
    }
    // Copied, because e may lie in wrapped, which is gone once Load returns.
    std::string path = e["target"].get<std::string>();
    BoundCall* slot = &call;
    ctx.Defer([slot, path, &ctx] {
      Object* o = ctx.ResolveObject(path);
      slot->target = Ref<Object>(o);
      // The receiver must exist, so that a typo fails at load and not at the click.
      for (const auto& c : o->Components()) {
        // An operation matches by name and number of arguments: "args": [1] needs one that takes a
        // single argument. If a component type is given, other components do not count.
        const TypeInfo* info = Reflection::TypeOf(typeid(*c));
        if (!info) continue;
        if (!slot->component.empty() && !info->IsA(slot->component)) continue;
        if (info->FindOp(slot->op, static_cast<int>(slot->args.size()))) return;
      }
      ctx.Fail(Format("no component of '{0}' has an operation {1} taking {2} arguments", path,
                      slot->op, slot->args.size()));
    });
  }
}

void FieldCodec<CallList>::Remap(CallList& v, const RemapTable& t) {
  // A target that is gone, or for which the table has no counterpart, is left as it is, so a call
  // to an object outside the copied set still reaches that object.
  for (BoundCall& c : v.calls)
    if (Object* old = c.target.get())
      if (Object* n = t.MapObject(old)) c.target = Ref<Object>(n);
}

}  // namespace engine
