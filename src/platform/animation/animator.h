// Sprite animation state machines set in data. A controller file
// (assets/animations/**/<name>.anim.json, JSON with comments) is loaded once per name and
// shared by every animator whose `controller` field names it:
//
//   { "parameters": { "isDead": "bool",                          // "bool", "float", "trigger",
//                     "speed": { "type": "float", "default": 0 },  // or {type, default}
//                     "increment": "trigger" },
//     "defaultState": "Player_Idle",
//     "states": {
//       "Player_Idle": { "frames": ["hero_idle_0", "hero_idle_1"], "frameRate": 6, "loop": true },
//       "Player_Fire": { "frames": ["hero_fire_0", "hero_fire_1"], "frameRate": 12,
//                        "events": [ { "frame": 1, "call": "PlayShotSound" } ] },
//       "Bump": { "length": 0.25,                   // seconds; states with frames may omit it
//                 "tracks": [ { "property": "scale", "keys": [[0, 1], [0.1, 1.3], [0.25, 1]] },
//                             { "object": "Glow/Ring", "property": "alpha",
//                               "keys": [ { "time": 0, "value": 0 }, [0.25, 1] ] } ],
//                 "events": [ { "time": 0.2, "call": "OnBumped", "component": "Hud",
//                               "args": [1] } ] } },
//     "transitions": [
//       { "from": "Player_Fire", "to": "Player_Idle", "exitTime": true },
//       { "from": "*", "to": "Bump", "when": "increment", "toSelf": true },
//       { "from": "*", "to": "Dead", "when": ["isDead"] },
//       { "from": "Dead", "to": "Player_Idle",
//         "when": [ { "param": "isDead", "equals": false } ] },
//       { "from": "Player_Idle", "to": "Walk", "when": [ { "param": "speed", "greater": 0.1 } ],
//         "fade": 0.1, "offset": 0 } ] }
//
// Rules:
// - A state has sprite frames shown at frameRate (default 12) on the first sprite renderer or
//   image of the animator's object, or only a length; it loops or plays once and then holds its
//   last pose. Its length is frames / frameRate unless "length" is given.
// - Tracks blend linearly between keys ([time, value] or {"time" | "frame", "value"}, in time
//   order); before the first key the first value holds, after the last the last. "object" is
//   a child path; without it the track works on the animator's own object. Properties:
//   color ("#RRGGBBAA" or [r, g, b, a]) and alpha (a number) through the object's Tintable;
//   scale (a number or [x, y] or [x, y, z], local scale); position ([x, y] or [x, y, z], an
//   offset added to the local position, so whatever else moves the object keeps moving it);
//   rotation (degrees, local z); active (true / false, children only) and sprite (a sprite
//   name or null) hold each key until the next.
// - Events fire when playback passes their time or frame (frames count from 0): in time order,
//   each once per pass, again on every loop, however many a long frame passes. They call an
//   operation by name on the components of the animator's object (only those of "component"
//   when given), with "args" when given. Some registered component type must offer that
//   operation with that many arguments, or the file does not load; at play, no receiver or
//   an exception is an error in the log.
// - After advancing, the first transition that holds is taken: those from "*" (any state)
//   first, then those of the state playing, each in file order. All "when" conditions must
//   hold: a trigger is set (and is consumed by the transition), a bool equals true (or
//   "equals"), a float is "greater" or "less" than a value. "exitTime" (true: 1) waits until
//   the state's normalised time reaches it. A transition from "*" does not restart the state
//   it leads to while that state plays, unless "toSelf". "fade" cross-fades the tracks over
//   that many seconds from what they showed; frames switch at once. "offset" starts the new
//   state at a normalised time.
// - Bad data (unknown state, sprite, parameter, property, key, operation) is a DataError
//   naming the file and the place in it. A fuller example with comments:
//   assets/animations/examples/FormatExample.anim.json.

#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/sprite_resolver.h"
#include "platform/core/component.h"
#include "platform/data/named_asset.h"

namespace engine {

class AnimatorController;  // loaded from data, shared by every animator that names it
enum class AnimParamType;

class Animator : public Component {
 public:
  const AnimatorController* controller = nullptr;
  float speed = 1;
  // Animates on unscaled time (menus and fades that run while the game is paused).
  bool unscaledTime = false;

  // Restarts the state from its start, or from a normalised time (0..1 of its length),
  // firing no events before that point. An unknown state is a warning and changes nothing.
  void Play(std::string_view state);
  void Play(std::string_view state, float normalizedTime);
  // The state playing on the first layer; empty when none. Do not keep the reference
  // beyond the call.
  const std::string& CurrentStateName() const;
  bool IsPlaying(std::string_view state) const { return CurrentStateName() == state; }
  // Time in the current state over its length; loops count up (1.5: halfway through the
  // second loop).
  float NormalizedTime() const;
  // Parameters by name. An unknown name, or one of another type, is a warning (once per
  // controller and name) and changes nothing; reads then give false / 0.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // Advances by dt seconds of animation time (speed already applied): applies the pose,
  // fires the events passed, then takes a transition. The world calls it every frame
  // through Update while the animator is enabled; a disabled animator does nothing.
  void Advance(float dt);

  Animator();
  Animator(const Animator& other);
  ~Animator() override;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct State;
  State& Runtime();
  int ParameterIndex(std::string_view name, AnimParamType type, const char* call) const;
  float ParameterValue(int index) const;
  std::unique_ptr<State> state_;
};

template <>
struct NamedAsset<AnimatorController> {
  static constexpr const char* kExpected = "the name of an animation controller";
  static const AnimatorController& Get(std::string_view name);
};

}  // namespace engine
