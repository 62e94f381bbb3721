/*
 * Turns controller JSON into an AnimatorController in which state, parameter and child names have
 * become indexes, and sprite names have become pointers. Get goes through a shared cache and, when
 * a name must be made, finds and reads its file; Parse takes text directly and leaves the cache
 * alone. Both end in ParseController, which runs one AnimatorControllerParser over a new object.
 * The parser works in a fixed order (parameters, state names, state bodies, default state,
 * transitions), because later parts are resolved against earlier ones. The first problem throws a
 * DataError, so a half-read controller never reaches a caller.
 */
#include "platform/animation/controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"

namespace engine {
namespace {

// Key times may sit on the state's end even when frames / frameRate rounds a little short.
constexpr float kTimeSlack = 1e-4f;

// A function-local static is built on first use, so a controller requested during static
// initialisation still finds a constructed cache. Get and Clear share this one instance.
FileCache<AnimatorController>& Loaded() {
  static FileCache<AnimatorController> loaded;
  return loaded;
}

// The spelling of each property lives only here: PropertyByName compares against these strings,
// and error messages print them. The final return is for a value outside the enum.
const char* PropertyName(AnimProperty p) {
  switch (p) {
    case AnimProperty::Color:
      return "color";
    case AnimProperty::Alpha:
      return "alpha";
    case AnimProperty::Scale:
      return "scale";
    case AnimProperty::Position:
      return "position";
    case AnimProperty::Rotation:
      return "rotation";
    case AnimProperty::Active:
      return "active";
    case AnimProperty::Sprite:
      return "sprite";
  }
  return "?";
}

// Tries the listed properties one by one. A new property needs an entry in this list as well as a
// case in PropertyName, or files that use it are refused as unknown.
std::optional<AnimProperty> PropertyByName(std::string_view n) {
  for (AnimProperty p :
       {AnimProperty::Color, AnimProperty::Alpha, AnimProperty::Scale, AnimProperty::Position,
        AnimProperty::Rotation, AnimProperty::Active, AnimProperty::Sprite})
    if (n == PropertyName(p)) return p;
  return std::nullopt;
}

// Accepts "Glow" and "Glow/Ring" but not "/Glow", "Glow/" or "Glow//Ring", so no path segment is
// empty. An empty path stands for the animator's own object, and it must be answered first because
// front() and back() are undefined on an empty view.
bool ValidObjectPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '/' || path.back() == '/') return false;
  return path.find("//") == std::string_view::npos;
}

}  // namespace

// Fills one controller from one JSON document. It keeps references to the file name and the
// controller, so both must outlive it, and Run is meant for a freshly made controller because it
// appends to the lists it finds there.
class AnimatorControllerParser {
 public:
  AnimatorControllerParser(const std::string& file, AnimatorController& c) : file_(file), c_(c) {}

  void Run(const Json& j) {
    if (!j.is_object()) Fail("", "a controller must be a JSON object, got " + JsonTypeName(j));
    CheckKeys(j, {"parameters", "states", "defaultState", "transitions"}, "");
    // Index 0 is reserved for the animator's own object. A track without "object" has an empty
    // path, which ReadTrack then finds at index 0; child paths follow from 1.
    c_.targets = {""};
    if (j.contains("parameters")) ReadParameters(j["parameters"]);
    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
      Fail("", "needs \"states\": {name: {...}} with at least one state");
    // Names first, so that every state exists before anything refers to one.
    for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
      // "*" is taken by transitions that leave any state, so a state of that name could not be
      // told apart in "from".
      if (it.key().empty() || it.key() == "*") Fail("", "\"" + it.key() + "\" cannot name a state");
      // The index is taken before the state is appended, so it equals the position the state is
      // about to get: 0 for the first, 1 for the second.
      c_.stateIndex_[it.key()] = static_cast<int>(c_.states.size());
      c_.states.emplace_back().name = it.key();
    }
    // ReadState holds a reference into this vector, so no state may be added while the loop runs.
    // Track reading grows the target list, but never the state list.
    for (AnimState& s : c_.states) ReadState(s, j["states"][s.name]);
    if (!j.contains("defaultState") || !j["defaultState"].is_string())
      Fail("", "needs \"defaultState\", the name of the state played at start");
    std::string def = j["defaultState"].get<std::string>();
    c_.defaultState = c_.FindState(def);
    if (c_.defaultState < 0) Fail("defaultState", "unknown state '" + def + "'");
    if (j.contains("transitions")) ReadTransitions(j["transitions"]);
  }

 private:
  // Throws in every case. Callers depend on that: after a failed check they carry on as if the
  // value were good, with no return of their own. With a place the text reads "file: state 'Bump':
  // problem"; without one, "file: problem".
  [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
    throw DataError(file_ + ": " + (where.empty() ? "" : where + ": ") + problem);
  }

  // Refuses keys outside the list, so a misspelling such as "framerate" stops the load instead of
  // quietly leaving the default in force. Callers establish first that obj is an object.
  void CheckKeys(const Json& obj, std::initializer_list<const char*> allowed,
                 const std::string& where) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) Fail(where, "unknown key \"" + it.key() + "\"");
    }
  }

  float Number(const Json& j, const std::string& where, const char* what) const {
    if (!j.is_number())
      Fail(where, std::string(what) + " must be a number, got " + JsonTypeName(j));
    float v = j.get<float>();
    // A JSON number may fit a double but not a float: 1e39 becomes infinity here. Refusing it at
    // this point lets later range checks assume an ordinary number.
    if (!std::isfinite(v)) Fail(where, std::string(what) + " must be a finite number");
    return v;
  }

  void ReadParameters(const Json& j) {
    if (!j.is_object()) Fail("parameters", "expected {name: \"bool\" | \"float\" | \"trigger\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string where = "parameter '" + it.key() + "'";
      AnimParameter p;
      p.name = it.key();
      // In the short form ("isDead": "bool") the value itself is the type; in the long form the
      // pointer moves to its "type" member. Both then share the checks below.
      const Json* type = &it.value();
      const Json* def = nullptr;
      if (it.value().is_object()) {
        CheckKeys(it.value(), {"type", "default"}, where);
        if (!it.value().contains("type")) Fail(where, "needs a \"type\"");
        type = &it.value()["type"];
        if (it.value().contains("default")) def = &it.value()["default"];
      }
      // A type that is not a string is not read as one; it matches none of the three names and
      // ends in the same error as a misspelt type.
      std::string t = type->is_string() ? type->get<std::string>() : "";
      if (t == "bool")
        p.type = AnimParamType::Bool;
      else if (t == "float")
        p.type = AnimParamType::Float;
      else if (t == "trigger")
        p.type = AnimParamType::Trigger;
      else
        Fail(where, "the type must be \"bool\", \"float\" or \"trigger\"");
      if (def) {
        if (p.type == AnimParamType::Trigger) Fail(where, "a trigger has no default");
        if (p.type == AnimParamType::Bool) {
          if (!def->is_boolean()) Fail(where, "the default of a bool must be true or false");
          // Bools are stored as 1 or 0 in the same float field as float parameters. ReadCondition
          // encodes its comparison value the same way, so the two can be compared directly.
          p.defaultValue = def->get<bool>() ? 1.0f : 0.0f;
        } else {
          p.defaultValue = Number(*def, where, "the default");
        }
      }
      c_.parameterIndex_[p.name] = static_cast<int>(c_.parameters.size());
      c_.parameters.push_back(std::move(p));
    }
  }

  // Resolves a name to a sprite that the controller points to but does not own. Never returns
  // null: an unknown name fails.
  const Sprite* FindSprite(const Json& j, const std::string& where) const {
    if (!j.is_string()) Fail(where, "expected a sprite name, got " + JsonTypeName(j));
    const Sprite* s = nullptr;
    try {
      s = Sprites::Find(j.get<std::string>());
    } catch (const DataError& e) {
      // Rethrown with the place in this file, so the reader learns which frame or key asked for
      // the sprite as well as what went wrong in the sheets.
      Fail(where, std::string("the sprite sheets do not load: ") + e.what());
    }
    if (!s) Fail(where, "unknown sprite '" + j.get<std::string>() + "'");
    return s;
  }

  // Frames, frame rate and length must be read before tracks and events, since ReadTime and
  // CheckTime use all three to convert and bound times.
  void ReadState(AnimState& s, const Json& j) {
    std::string where = "state '" + s.name + "'";
    if (!j.is_object()) Fail(where, "a state must be an object");
    CheckKeys(j, {"frames", "frameRate", "length", "loop", "tracks", "events"}, where);
    if (j.contains("frames")) {
      const Json& f = j["frames"];
      if (!f.is_array() || f.empty()) Fail(where, "\"frames\" must be a list of sprite names");
      for (std::size_t i = 0; i < f.size(); ++i)
        s.frames.push_back(FindSprite(f[i], where + ": frames[" + std::to_string(i) + "]"));
    }
    if (j.contains("frameRate")) {
      s.frameRate = Number(j["frameRate"], where, "\"frameRate\"");
      if (s.frameRate <= 0) Fail(where, "\"frameRate\" must be above 0");
    }
    // An explicit length wins even when there are frames. Otherwise 2 frames at 6 per second give
    // 2 / 6 = 0.333 s. Either way the length ends up above 0, so it can be divided by.
    if (j.contains("length")) {
      s.length = Number(j["length"], where, "\"length\"");
      if (s.length <= 0) Fail(where, "\"length\" must be above 0 seconds");
    } else if (!s.frames.empty()) {
      s.length = static_cast<float>(s.frames.size()) / s.frameRate;
    } else {
      Fail(where, "needs \"frames\" or a \"length\" in seconds");
    }
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) Fail(where, "\"loop\" must be true or false");
      s.loop = j["loop"].get<bool>();
    }
    if (j.contains("tracks")) {
      if (!j["tracks"].is_array()) Fail(where, "\"tracks\" must be a list");
      for (std::size_t i = 0; i < j["tracks"].size(); ++i)
        s.tracks.push_back(
            ReadTrack(s, j["tracks"][i], where + ": tracks[" + std::to_string(i) + "]"));
    }
    if (j.contains("events")) {
      if (!j["events"].is_array()) Fail(where, "\"events\" must be a list");
      for (std::size_t i = 0; i < j["events"].size(); ++i)
        s.events.push_back(
            ReadEvent(s, j["events"][i], where + ": events[" + std::to_string(i) + "]"));
      // Events may be written in any order but are kept sorted by time. The sort is stable, so
      // events at the same moment stay in file order.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
  }

  // A point in a state: "time" in seconds or "frame" (from 0) of its sprite frames.
  float ReadTime(const AnimState& s, const Json& j, const std::string& where) const {
    bool hasTime = j.contains("time"), hasFrame = j.contains("frame");
    // Equal flags mean both keys or neither, and either case is an error.
    if (hasTime == hasFrame) Fail(where, "needs either \"time\" (seconds) or \"frame\"");
    float t = 0;
    if (hasFrame) {
      if (s.frames.empty()) Fail(where, "\"frame\" needs a state with sprite frames; use \"time\"");
      if (!j["frame"].is_number_integer()) Fail(where, "\"frame\" must be a whole number");
      long long f = j["frame"].get<long long>();
      // With 2 frames only 0 and 1 pass. The end of the state, where frame 2 would begin, can be
      // reached only with "time".
      if (f < 0 || f >= static_cast<long long>(s.frames.size()))
        Fail(where, Format("frame {0} is outside the state's {1} frames (counted from 0)", f,
                           s.frames.size()));
      // A frame's time is the moment it first shows: frame 1 at 12 per second is 1 / 12 = 0.083 s.
      t = static_cast<float>(f) / s.frameRate;
    } else {
      t = Number(j["time"], where, "\"time\"");
    }
    // Needed for frames too, because an explicit "length" can cut the state short: with 4 frames
    // at 12 per second and a length of 0.1, frame 3 starts at 0.25 s and is refused.
    CheckTime(s, t, where);
    return t;
  }

  // Allows a little past the end: for a length of 2 / 6 = 0.33333 s, a hand-written 0.3334 passes.
  // The time is not changed here, so ReadTrack and ReadEvent clamp it to the length before storing
  // it.
  void CheckTime(const AnimState& s, float t, const std::string& where) const {
    if (t < 0 || t > s.length + kTimeSlack)
      Fail(where, Format("time {0} is outside the state's length of {1} s", t, s.length));
  }

  // Reads one key's value in the form its property needs and reports through size how many numbers
  // it holds, which ReadTrack uses to compare keys. The time is left for the caller to fill in.
  AnimKey ReadKeyValue(const AnimTrack& track, const Json& v, const std::string& where,
                       int* size) const {
    AnimKey k;
    switch (track.property) {
      case AnimProperty::Color: {
        Color c;
        if (v.is_string()) {
          if (!ParseHexColor(v.get<std::string>(), &c))
            Fail(where, "a colour must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
        } else {
          if (!v.is_array() || v.size() < 3 || v.size() > 4)
            Fail(where, "a colour must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
          // Starts opaque, so [1, 0, 0] becomes (1, 0, 0, 1). The size check above also keeps the
          // loop within these four slots.
          float f[4] = {1, 1, 1, 1};
          for (std::size_t i = 0; i < v.size(); ++i) f[i] = Number(v[i], where, "a colour value");
          c = {f[0], f[1], f[2], f[3]};
        }
        k.value = {c.r, c.g, c.b, c.a};
        *size = 4;
        break;
      }
      case AnimProperty::Alpha:
      case AnimProperty::Rotation:
        k.value[0] =
            Number(v, where, track.property == AnimProperty::Alpha ? "an alpha" : "a rotation");
        *size = 1;
        break;
      case AnimProperty::Scale:
      case AnimProperty::Position:
        // A single number sets x and y only and counts as two values: 1.3 equals [1.3, 1.3]. It
        // can therefore share a track with [x, y] keys, but not with [x, y, z] keys.
        if (track.property == AnimProperty::Scale && v.is_number()) {
          k.value[0] = k.value[1] = Number(v, where, "a scale");
          *size = 2;
          break;
        }
        if (!v.is_array() || v.size() < 2 || v.size() > 3)
          Fail(where, Format("a {0} must be [x, y] or [x, y, z]{1}", PropertyName(track.property),
                             track.property == AnimProperty::Scale ? " or one number" : ""));
        for (std::size_t i = 0; i < v.size(); ++i)
          k.value[i] = Number(v[i], where, "a vector value");
        *size = static_cast<int>(v.size());
        break;
      case AnimProperty::Active:
        if (!v.is_boolean()) Fail(where, "an active key must be true or false");
        k.value[0] = v.get<bool>() ? 1.0f : 0.0f;
        *size = 1;
        break;
      case AnimProperty::Sprite:
        // A JSON null is a valid key meaning no sprite, and is stored as a null pointer; a name
        // that cannot be found is still an error.
        k.sprite = v.is_null() ? nullptr : FindSprite(v, where);
        *size = 1;
        break;
    }
    return k;
  }

  // Reads one track of a state whose length is already known, and registers the child path it
  // works on in the controller's shared target list.
  AnimTrack ReadTrack(const AnimState& s, const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "a track must be an object");
    CheckKeys(j, {"object", "property", "keys"}, where);
    AnimTrack t;
    std::string path;
    if (j.contains("object")) {
      if (!j["object"].is_string())
        Fail(where, "\"object\" must be a child path such as \"Glow/Ring\"");
      path = j["object"].get<std::string>();
      if (!ValidObjectPath(path))
        Fail(where, "\"" + path + "\" is not a child path such as \"Glow/Ring\"");
    }
    if (!j.contains("property") || !j["property"].is_string())
      Fail(where,
           "needs a \"property\": color, alpha, scale, position, rotation, active or sprite");
    auto prop = PropertyByName(j["property"].get<std::string>());
    if (!prop)
      Fail(where, "unknown property \"" + j["property"].get<std::string>() +
                      "\" (color, alpha, scale, position, rotation, active or sprite)");
    t.property = *prop;
    if (t.property == AnimProperty::Active && path.empty())
      Fail(where,
           "an active track must name a child: hiding its own object would stop the animator");
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
      Fail(where, "needs \"keys\": a list of [time, value] or {\"time\" | \"frame\", \"value\"}");
    // -1 means no key has been read yet. The first key sets the count and later ones must match
    // it: a scale track with 1 and then [1, 1, 1] fails, as 2 against 3.
    t.size = -1;
    for (std::size_t i = 0; i < j["keys"].size(); ++i) {
      const Json& e = j["keys"][i];
      std::string kw = where + ": keys[" + std::to_string(i) + "]";
      float time = 0;
      const Json* value = nullptr;
      if (e.is_array() && e.size() == 2) {
        time = Number(e[0], kw, "a key's time");
        CheckTime(s, time, kw);
        value = &e[1];
      } else if (e.is_object()) {
        CheckKeys(e, {"time", "frame", "value"}, kw);
        if (!e.contains("value")) Fail(kw, "needs a \"value\"");
        time = ReadTime(s, e, kw);
        value = &e["value"];
      } else {
        Fail(kw, "a key must be [time, value] or {\"time\" | \"frame\", \"value\"}");
      }
      int size = 0;
      AnimKey k = ReadKeyValue(t, *value, kw, &size);
      // Clamped before the order check, so the stored times are the ones compared. Two keys that
      // both fall just past the end become equal.
      k.time = std::min(time, s.length);
      if (t.size >= 0 && size != t.size && t.property != AnimProperty::Color)
        Fail(kw, "every key of a track must have the same number of values");
      t.size = size;
      // Equal times are accepted; only a step back in time fails.
      if (!t.keys.empty() && k.time < t.keys.back().time) Fail(kw, "keys must be in time order");
      t.keys.push_back(k);
    }
    // Tracks naming the same child share one target, even across states. For a new path, found is
    // the end, so the index is the current size, exactly where the path is appended. The index
    // must be worked out first, since push_back may invalidate the iterators.
    auto found = std::find(c_.targets.begin(), c_.targets.end(), path);
    t.target = static_cast<int>(found - c_.targets.begin());
    if (found == c_.targets.end()) c_.targets.push_back(path);
    return t;
  }

  // Reads an event and checks that some registered component type could receive it. Component
  // types must therefore be registered before a controller with events is loaded.
  AnimEvent ReadEvent(const AnimState& s, const Json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "an event must be an object");
    CheckKeys(j, {"time", "frame", "call", "component", "args"}, where);
    AnimEvent e;
    e.time = std::min(ReadTime(s, j, where), s.length);
    if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty())
      Fail(where, "needs \"call\", the name of an operation of a component");
    e.op = j["call"].get<std::string>();
    if (j.contains("component")) {
      if (!j["component"].is_string()) Fail(where, "\"component\" must name a component type");
      e.component = j["component"].get<std::string>();
      if (!Reflection::FindType(e.component)) Fail(where, "unknown component type " + e.component);
    }
    if (j.contains("args")) {
      if (!j["args"].is_array()) Fail(where, "\"args\" must be a list");
      LoadContext ctx;
      ctx.file = file_;
      ctx.field = where + ": args";
      for (const Json& a : j["args"]) e.args.push_back(ValueFromJson(a, ctx));
    }
    // Catch a misspelt operation at load rather than at the frame it fires.
    int arity = static_cast<int>(e.args.size());
    // One fitting type is enough. Without "component" every registered type is considered; with
    // it, a type fits if it or one of its bases has that name, so an operation found only on a
    // derived type still counts. The operation is looked up by name and argument count: "args":
    // [1] needs one that takes 1.
    bool offered = false;
    for (const TypeInfo* type : Reflection::AllTypes()) {
      bool fits = e.component.empty();
      for (const TypeInfo* t = type; t && !fits; t = t->Base()) fits = t->name == e.component;
      if (fits && type->FindOp(e.op, arity)) offered = true;
    }
    if (!offered)
      Fail(where,
           Format("no {0} has an operation {1} taking {2} arguments",
                  e.component.empty() ? std::string("component type") : e.component, e.op, arity));
    return e;
  }

  // Resolves a required state name to its index. "*" fails here as unknown, because Run lets no
  // state take that name, so it cannot be used as "to".
  int StateNamed(const Json& j, const std::string& where, const char* key) const {
    if (!j.contains(key) || !j[key].is_string())
      Fail(where, std::string("needs \"") + key + "\", a state name");
    std::string n = j[key].get<std::string>();
    int i = c_.FindState(n);
    if (i < 0) Fail(where, "unknown state '" + n + "' in \"" + key + "\"");
    return i;
  }

  // Accepts a bare parameter name or an object, and chooses the comparison from the parameter's
  // declared type. This is why parameters must be read before transitions.
  AnimCondition ReadCondition(const Json& j, const std::string& where) const {
    AnimCondition c;
    std::string name;
    if (j.is_string()) {
      name = j.get<std::string>();
    } else if (j.is_object() && j.contains("param") && j["param"].is_string()) {
      CheckKeys(j, {"param", "equals", "greater", "less"}, where);
      name = j["param"].get<std::string>();
    } else {
      Fail(where, "a condition is a parameter name or {\"param\": name, ...}");
    }
    c.parameter = c_.FindParameter(name);
    if (c.parameter < 0) Fail(where, "unknown parameter '" + name + "'");
    const AnimParameter& p = c_.parameters[static_cast<std::size_t>(c.parameter)];
    bool eq = j.is_object() && j.contains("equals");
    bool gt = j.is_object() && j.contains("greater");
    bool lt = j.is_object() && j.contains("less");
    switch (p.type) {
      case AnimParamType::Trigger:
        // A trigger is either set or not, so there is nothing to compare it with.
        if (eq || gt || lt) Fail(where, "trigger '" + name + "' takes no comparison");
        c.op = AnimCondition::Op::IsSet;
        break;
      case AnimParamType::Bool:
        if (gt || lt) Fail(where, "bool '" + name + "' is compared with \"equals\"");
        c.op = AnimCondition::Op::Equals;
        // A bare "isDead" means equal to true, stored as 1; {"param": "isDead", "equals": false}
        // stores 0 instead.
        c.value = 1;
        if (eq) {
          if (!j["equals"].is_boolean()) Fail(where, "\"equals\" must be true or false");
          c.value = j["equals"].get<bool>() ? 1.0f : 0.0f;
        }
        break;
      case AnimParamType::Float:
        // gt == lt catches both "neither" and "both", so a bare "speed" fails here as well.
        // "equals" is refused for floats.
        if (eq || gt == lt)
          Fail(where, "float '" + name + "' needs exactly one of \"greater\" or \"less\"");
        c.op = gt ? AnimCondition::Op::Greater : AnimCondition::Op::Less;
        c.value = Number(gt ? j["greater"] : j["less"], where, "the comparison value");
        break;
    }
    return c;
  }

  // Runs last because each entry refers to states and parameters by name. It also sorts the
  // transitions into the lists from which they are tried.
  void ReadTransitions(const Json& list) {
    if (!list.is_array()) Fail("transitions", "expected a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& j = list[i];
      std::string where = "transitions[" + std::to_string(i) + "]";
      if (!j.is_object()) Fail(where, "a transition must be an object");
      CheckKeys(j, {"from", "to", "when", "exitTime", "fade", "offset", "toSelf"}, where);
      AnimTransition t;
      // -1 marks a transition that may leave any state. Real states count from 0, so the sign
      // alone tells the two apart below.
      if (j.contains("from") && j["from"] == "*")
        t.from = -1;
      else
        t.from = StateNamed(j, where, "from");
      t.to = StateNamed(j, where, "to");
      if (j.contains("when")) {
        const Json& w = j["when"];
        if (w.is_array()) {
          for (std::size_t k = 0; k < w.size(); ++k)
            t.conditions.push_back(
                ReadCondition(w[k], where + ": when[" + std::to_string(k) + "]"));
        } else {
          t.conditions.push_back(ReadCondition(w, where + ": when"));
        }
      }
      if (j.contains("exitTime")) {
        const Json& e = j["exitTime"];
        if (e.is_boolean()) {
          // true means the end of the first pass, normalised time 1. false leaves the value unset,
          // the same as omitting the key.
          if (e.get<bool>()) t.exitTime = 1.0f;
        } else {
          t.exitTime = Number(e, where, "\"exitTime\"");
          if (*t.exitTime < 0) Fail(where, "\"exitTime\" must be 0 or more");
        }
      }
      // The optional is tested for presence, not value, so "exitTime": 0 is enough. With neither a
      // condition nor an exit time, the transition would hold at once whenever it was looked at.
      if (t.conditions.empty() && !t.exitTime)
        Fail(where, "needs a condition (\"when\") or an \"exitTime\"");
      if (j.contains("fade")) {
        t.fade = Number(j["fade"], where, "\"fade\"");
        if (t.fade < 0) Fail(where, "\"fade\" must be 0 or more seconds");
      }
      if (j.contains("offset")) {
        t.offset = Number(j["offset"], where, "\"offset\"");
        if (t.offset < 0) Fail(where, "\"offset\" must be 0 or more");
      }
      if (j.contains("toSelf")) {
        if (!j["toSelf"].is_boolean()) Fail(where, "\"toSelf\" must be true or false");
        // Refused for a named "from" even when the value is false, since a transition from a state
        // to itself is already explicit there.
        if (t.from >= 0) Fail(where, "\"toSelf\" only applies to transitions from \"*\"");
        t.toSelf = j["toSelf"].get<bool>();
      }
      // Taken before the append, so it is the position this transition will have. Indexes stay
      // valid while the vector grows, which pointers would not. Each list receives them in file
      // order, which decides priority: if entries 1 and 2 come from "*", the any-state list is 1,
      // 2.
      int index = static_cast<int>(c_.transitions.size());
      if (t.from < 0)
        c_.anyStateTransitions.push_back(index);
      else
        c_.states[static_cast<std::size_t>(t.from)].transitions.push_back(index);
      c_.transitions.push_back(std::move(t));
    }
  }

  const std::string& file_;
  AnimatorController& c_;
};

// Returns the position in states, or -1 for an unknown name; callers must test for that before
// using it as an index.
int AnimatorController::FindState(std::string_view state) const {
  auto it = stateIndex_.find(state);
  return it == stateIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
  auto it = parameterIndex_.find(parameter);
  return it == parameterIndex_.end() ? -1 : it->second;
}

// True the first time a key is seen and false from then on, because emplace reports whether it
// inserted. The set belongs to the controller, so animators sharing it also share the record of
// what was already warned about.
bool AnimatorController::FirstWarning(std::string_view key) const {
  return warned_.emplace(key).second;
}

namespace {

// Builds a controller from the JSON of a file; throws DataError naming `file`.
std::unique_ptr<AnimatorController> ParseController(const Json& j, const std::string& file,
                                                    std::string name) {
  auto c = std::make_unique<AnimatorController>();
  c->name = std::move(name);
  c->file = file;
  try {
    // The parser's own DataErrors already name the file and pass through untouched; errors raised
    // by the JSON library are converted below so that callers have one type to catch.
    AnimatorControllerParser(file, *c).Run(j);
  } catch (const Json::exception& e) {
    throw DataError(file + ": " + e.what());
  }
  return c;
}

}  // namespace

// Builds a controller from text in memory. The caller owns the result, and file serves as the
// label in error messages.
std::unique_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              const std::string& file,
                                                              std::string name) {
  return ParseController(ParseDataText(text, file), file, std::move(name));
}

// The lambda captures a view of the name, not a copy, so it must run while the caller's text still
// exists. If it throws, no controller is returned.
const AnimatorController& AnimatorController::Get(std::string_view name) {
  return *Loaded().GetOrMake(name, [name] {
    std::string file = FindDataFile("animations", name, ".anim.json");
    if (file.empty())
      throw DataError(Format("no animation controller named {0} (looked for {0}.anim.json)", name));
    return ParseController(ReadDataFile(file), file, std::string(name));
  });
}

// Animators refer to controllers through plain pointers, so do not rely on references obtained
// from Get before this call.
void AnimatorController::Clear() {
  Loaded().Clear();
}

}  // namespace engine
