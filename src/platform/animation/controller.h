// The data of one animation controller file (<name>.anim.json, format in animator.h): its
// parameters, states, tracks, events and transitions, checked and resolved at load. One
// controller is loaded per name and shared by every animator that names it; animators keep
// their own parameter values and playback state.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/render/sprite.h"

namespace engine {

enum class AnimParamType { Bool, Float, Trigger };

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class AnimProperty { Color, Alpha, Scale, Position, Rotation, Active, Sprite };

struct AnimKey {
  float time = 0;  // seconds into the state
  std::array<float, 4> value{0, 0, 0, 0};
  const Sprite* sprite = nullptr;  // sprite tracks only
};

struct AnimTrack {
  int target = 0;  // index into AnimatorController::targets; 0 is the animator's own object
  AnimProperty property = AnimProperty::Alpha;
  int size = 1;  // how many entries of a key's value are used (scale, position: 2 or 3)
  std::vector<AnimKey> keys;  // sorted by time, at least one
  // Active and sprite tracks hold each key's value until the next key instead of blending.
  bool Stepped() const {
    return property == AnimProperty::Active || property == AnimProperty::Sprite;
  }
};

struct AnimEvent {
  float time = 0;  // seconds into the state
  std::string op;
  std::string component;  // empty: any component of the animator's object that offers op
  std::vector<Value> args;
};

struct AnimState {
  std::string name;
  std::vector<const Sprite*> frames;  // empty for states without sprite frames
  float frameRate = 12;
  float length = 0;  // seconds, always > 0
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // sorted by time (file order among equal times)
  std::vector<int> transitions;   // indices into AnimatorController::transitions
};

struct AnimCondition {
  enum class Op { IsSet, Equals, Greater, Less };
  int parameter = 0;
  Op op = Op::IsSet;
  float value = 0;
};

struct AnimTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimCondition> conditions;  // all must hold
  std::optional<float> exitTime;          // normalised time of the state it leaves
  float fade = 0;                         // seconds of cross-fade for tracks
  float offset = 0;                       // normalised start time in the state it enters
  bool toSelf = false;                    // from any state: may restart the state playing
};

class AnimatorController {
 public:
  std::string name;
  std::string file;
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::vector<int> anyStateTransitions;  // indices into transitions, in file order
  std::vector<std::string> targets;      // object paths of tracks; [0] is "" (own object)
  int defaultState = 0;

  // -1 when absent.
  int FindState(std::string_view state) const;
  int FindParameter(std::string_view parameter) const;
  // True the first time a key is passed: warnings about a name are written once per
  // controller, not once per animator or frame.
  bool FirstWarning(std::string_view key) const;

  // Loads (once) and returns the controller; throws DataError naming the file on bad data.
  // Loading resolves sprite names, so sprite sheets load first.
  static const AnimatorController& Get(std::string_view name);
  // Builds a controller from the text of a controller file; throws DataError naming `file`.
  static std::unique_ptr<AnimatorController> Parse(std::string_view text, const std::string& file,
                                                   std::string name);
  // Forgets loaded controllers (tests; also needed after Sprites::Clear, since controllers
  // point at sprites). Animators still naming a forgotten controller must be gone first.
  static void Clear();

 private:
  std::map<std::string, int, std::less<>> stateIndex_;
  std::map<std::string, int, std::less<>> parameterIndex_;
  mutable std::set<std::string, std::less<>> warned_;
  friend class AnimatorControllerParser;
};

}  // namespace engine
