// Playback rules (the data format is in animator.h):
// - Time in a state counts up from its start (a normalised start included) without wrapping,
//   so loops and event passes follow from it; poses use it wrapped (looping) or clamped.
// - One advance: time moves on, the pose is written, the events passed fire, then at most one
//   transition is taken and the new state's first pose written. Events at the very start of
//   a state fire on the advance after it was entered.
// - Sprite frames go to the first SpriteTarget of the animator's object; tracks bind to their
//   object's first Tintable / SpriteTarget through weak references, once (again when the
//   object they found is gone).
#include "platform/animation/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "platform/animation/controller.h"
#include "platform/core/log.h"
#include "platform/core/pool.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/field_codec.h"
#include "platform/data/reflect.h"
#include "platform/render/tint.h"

namespace engine {
namespace {

using Values = std::array<float, 4>;

// A frame that spans more loops than this fires the events of its last loops only.
constexpr double kMaxEventLoopsPerAdvance = 256;

// Where a track writes: the object, and its visual interfaces while their components live.
struct Binding {
  bool resolved = false;
  bool found = false;
  Ref<Object> object;
  Ref<Component> tintOwner;
  Tintable* tint = nullptr;  // valid while tintOwner reads non-null
  Ref<Component> spriteOwner;
  SpriteTarget* sprite = nullptr;  // valid while spriteOwner reads non-null
  Vec3 offset;                     // position offset this animator has added to the object
  Tintable* Tint() const { return tintOwner.get() ? tint : nullptr; }
  SpriteTarget* Sprite() const { return spriteOwner.get() ? sprite : nullptr; }
};

Values Blend(const Values& a, const Values& b, float w) {
  return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w,
          a[3] + (b[3] - a[3]) * w};
}

// The key in force at t: the last one at or before it (the first before any).
std::size_t KeyAt(const AnimTrack& track, double t) {
  auto it = std::upper_bound(track.keys.begin(), track.keys.end(), t,
                             [](double v, const AnimKey& k) { return v < k.time; });
  return it == track.keys.begin() ? 0 : static_cast<std::size_t>(it - track.keys.begin() - 1);
}

Values Sample(const AnimTrack& track, double t) {
  std::size_t i = KeyAt(track, t);
  const AnimKey& a = track.keys[i];
  if (track.Stepped() || i + 1 >= track.keys.size() || t <= a.time) return a.value;
  const AnimKey& b = track.keys[i + 1];
  float w = static_cast<float>((t - a.time) / (b.time - a.time));
  return Blend(a.value, b.value, std::clamp(w, 0.0f, 1.0f));
}

}  // namespace

// Playback of one animator. Lives behind the component so that animator.h stays small; from
// the small pool, like the component, since effects with animators come and go all the time.
struct Animator::State {
  static void* operator new(std::size_t size) { return SmallPool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) { SmallPool::Free(p, size); }

  Animator& self;
  const AnimatorController* controller = nullptr;  // what the rest was built for
  PoolVector<float> values;                        // parameter values, by index
  int current = -1;
  double time = 0;  // seconds since the state began, loops unwrapped (a start offset included)
  // Event occurrences before the cursor have fired; the one exactly at it too unless
  // cursorOpen (the first pass of a state fires an event at its very start).
  double cursor = 0;
  bool cursorOpen = true;
  std::uint64_t generation = 0;  // bumped by every state change
  float fadeLength = 0;          // > 0 while cross-fading tracks
  float fadeElapsed = 0;
  PoolVector<Values> fadeFrom;   // per track of the current state
  PoolVector<Binding> bindings;  // per controller target
  std::set<const AnimEvent*> reportedMissing;

  State(Animator& a, const AnimatorController* c) : self(a) { Reset(c); }

  // Starts over for another controller. In place, since this may happen inside an event or
  // an activation change that the playback itself caused; the generation tells it so.
  void Reset(const AnimatorController* c) {
    controller = c;
    values.clear();
    bindings.clear();
    if (c) {
      for (const AnimParameter& p : c->parameters) values.push_back(p.defaultValue);
      bindings.resize(c->targets.size());
    }
    current = -1;
    time = cursor = 0;
    cursorOpen = true;
    ++generation;
    fadeLength = fadeElapsed = 0;
    fadeFrom.clear();
    reportedMissing.clear();
  }

  const AnimState& Current() const { return controller->states[static_cast<std::size_t>(current)]; }

  static double LocalTime(const AnimState& s, double t) {
    if (!s.loop) return std::min(t, static_cast<double>(s.length));
    double local = std::fmod(t, static_cast<double>(s.length));
    return local < 0 ? 0 : local;
  }

  void Enter(int index, float normalizedTime, float fade) {
    const AnimState& s = controller->states[static_cast<std::size_t>(index)];
    ++generation;
    fadeLength = 0;
    fadeElapsed = 0;
    double start = std::max(0.0f, normalizedTime) * static_cast<double>(s.length);
    if (fade > 0 && current >= 0) {
      // Tracks blend from what they show now; sprite frames and active flags switch at once.
      fadeLength = fade;
      fadeFrom.resize(s.tracks.size());
      for (std::size_t i = 0; i < s.tracks.size(); ++i)
        fadeFrom[i] = Read(s.tracks[i], Sample(s.tracks[i], LocalTime(s, start)));
    }
    current = index;
    time = start;
    cursor = start;
    cursorOpen = true;
  }

  Binding& Bind(int target) {
    Binding& b = bindings[static_cast<std::size_t>(target)];
    // Bound once; looked up again only when the object it found is gone (a child replaced).
    if (b.resolved && (!b.found || b.object.get())) return b;
    b = Binding{};
    b.resolved = true;
    const std::string& path = controller->targets[static_cast<std::size_t>(target)];
    Object* o = &self.object();
    if (!path.empty()) {
      Transform* t = self.transform().Find(path);
      o = t ? &t->object() : nullptr;
    }
    if (!o) {
      if (controller->FirstWarning("object:" + self.object().Path() + ":" + path))
        Log::Warning(
            Format("Animator on '{0}': controller {1} animates a child '{2}' that does "
                   "not exist",
                   self.object().Path(), controller->name, path));
      return b;
    }
    b.found = true;
    b.object = Ref<Object>(o);
    if (Tintable* t = o->GetComponent<Tintable>()) {
      b.tint = t;
      b.tintOwner = Ref<Component>(TypeCast<Component>(t));
    }
    if (SpriteTarget* s = o->GetComponent<SpriteTarget>()) {
      b.sprite = s;
      b.spriteOwner = Ref<Component>(TypeCast<Component>(s));
    }
    return b;
  }

  void WarnMissing(int target, const char* what) {
    const std::string& path = controller->targets[static_cast<std::size_t>(target)];
    std::string owner = self.object().Path();
    std::string where = path.empty() ? owner : owner + "/" + path;
    if (controller->FirstWarning(std::string(what) + ":" + where))
      Log::Warning(Format("Animator on '{0}': controller {1} needs a {2} on '{3}'", owner,
                          controller->name, what, where));
  }

  // What a track's property shows now (the start of a cross-fade).
  Values Read(const AnimTrack& track, const Values& fallback) {
    Binding& b = Bind(track.target);
    Object* o = b.object.get();
    if (!o) return fallback;
    Values v = fallback;
    switch (track.property) {
      case AnimProperty::Color:
        if (Tintable* t = b.Tint()) {
          Color c = t->GetColor();
          v = {c.r, c.g, c.b, c.a};
        }
        break;
      case AnimProperty::Alpha:
        if (Tintable* t = b.Tint()) v[0] = t->GetColor().a;
        break;
      case AnimProperty::Scale: {
        Vec3 s = o->transform.LocalScale();
        v = {s.x, s.y, s.z, 0};
        break;
      }
      case AnimProperty::Position:
        v = {b.offset.x, b.offset.y, b.offset.z, 0};
        break;
      case AnimProperty::Rotation:
        v[0] = o->transform.LocalEulerAngles().z;
        break;
      case AnimProperty::Active:
      case AnimProperty::Sprite:
        break;
    }
    return v;
  }

  // Writes only what changed: transforms count their changes, and physics notices them.
  void Write(const AnimTrack& track, const Values& v, const Sprite* sprite) {
    Binding& b = Bind(track.target);
    Object* o = b.object.get();
    if (!o) return;
    Transform& tr = o->transform;
    switch (track.property) {
      case AnimProperty::Color:
      case AnimProperty::Alpha: {
        Tintable* t = b.Tint();
        if (!t) {
          WarnMissing(track.target, "colour (a sprite renderer, image or text)");
          return;
        }
        Color c = t->GetColor();
        Color n = track.property == AnimProperty::Color ? Color{v[0], v[1], v[2], v[3]}
                                                        : Color{c.r, c.g, c.b, v[0]};
        if (n != c) t->SetColor(n);
        break;
      }
      case AnimProperty::Scale: {
        Vec3 s = tr.LocalScale();
        Vec3 n{v[0], v[1], track.size == 3 ? v[2] : s.z};
        if (n != s) tr.SetLocalScale(n);
        break;
      }
      case AnimProperty::Position: {
        // An offset, added to wherever others move the object.
        Vec3 off{v[0], v[1], track.size == 3 ? v[2] : 0.0f};
        if (off != b.offset) {
          tr.SetLocalPosition(tr.LocalPosition() + (off - b.offset));
          b.offset = off;
        }
        break;
      }
      case AnimProperty::Rotation: {
        Vec3 e = tr.LocalEulerAngles();
        if (e.z != v[0]) tr.SetLocalEulerAngles({e.x, e.y, v[0]});
        break;
      }
      case AnimProperty::Active: {
        bool active = v[0] > 0.5f;
        if (o->ActiveSelf() != active) o->SetActive(active);
        break;
      }
      case AnimProperty::Sprite: {
        SpriteTarget* t = b.Sprite();
        if (!t) {
          WarnMissing(track.target, "sprite renderer or image");
          return;
        }
        if (t->GetSprite() != sprite) t->SetSprite(sprite);
        break;
      }
    }
  }

  // False when a write (an active flag's OnEnable, say) changed the state.
  bool ApplyPose() {
    const std::uint64_t started = generation;
    const AnimState& s = Current();
    double local = LocalTime(s, time);
    if (!s.frames.empty()) {
      // The slack lets accumulated frame times land on the frame they add up to.
      double f = std::max(0.0, std::floor(local * s.frameRate + 1e-4));
      const Sprite* sprite = s.frames[std::min(static_cast<std::size_t>(f), s.frames.size() - 1)];
      if (SpriteTarget* t = Bind(0).Sprite()) {
        if (t->GetSprite() != sprite) t->SetSprite(sprite);
      } else {
        WarnMissing(0, "sprite renderer or image");
      }
    }
    bool fading = fadeLength > 0 && fadeFrom.size() == s.tracks.size();
    float w = fading ? std::clamp(fadeElapsed / fadeLength, 0.0f, 1.0f) : 1.0f;
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
      const AnimTrack& track = s.tracks[i];
      Values v = Sample(track, local);
      if (fading && !track.Stepped()) v = Blend(fadeFrom[i], v, w);
      Write(track, v, track.keys[KeyAt(track, local)].sprite);
      if (generation != started) return false;
    }
    return true;
  }

  void Call(const AnimState& s, const AnimEvent& e) {
    Object& o = self.object();
    try {
      if (CallOperation(o, e.op, e.args, e.component) == 0 && reportedMissing.insert(&e).second)
        Log::Error(Format("Animation event {0} of state '{1}' on '{2}' has no receiver", e.op,
                          s.name, o.Path()));
    } catch (const std::exception& ex) {
      Log::Error(Format("{0} (animation event {1} of state '{2}' on '{3}')", ex.what(), e.op,
                        s.name, o.Path()));
    } catch (...) {
      Log::Error(Format("unknown exception (animation event {0} of state '{1}' on '{2}')", e.op,
                        s.name, o.Path()));
    }
  }

  // Fires, in time order, the events passed since the last call. False when an event changed
  // the state, disabled the animator or destroyed it: the rest of this advance is dropped.
  bool FireEvents() {
    const AnimState& s = Current();
    const double high = time + kTimeEpsilon;
    if (s.events.empty() || high < cursor) return true;
    const double length = s.length;
    const std::uint64_t started = generation;
    const bool live = self.IsActiveAndEnabled();
    double low = cursor;
    bool open = cursorOpen;
    cursor = high;
    cursorOpen = false;
    if (s.loop && (high - low) / length > kMaxEventLoopsPerAdvance) {
      low = high - kMaxEventLoopsPerAdvance * length;
      open = true;
    }
    const double lastLoop = s.loop ? std::floor(high / length) : 0;
    for (double loop = s.loop ? std::floor(low / length) : 0; loop <= lastLoop; ++loop) {
      for (const AnimEvent& e : s.events) {
        double at = loop * length + e.time;
        if (at > high) break;
        if (at < low || (at == low && !open)) continue;
        Call(s, e);
        if (generation != started || !self.Enabled() || self.IsDestroyed()) return false;
        if (live && !self.IsActiveAndEnabled()) return false;  // its object was hidden
      }
    }
    return true;
  }

  bool Holds(const AnimCondition& c) const {
    float v = values[static_cast<std::size_t>(c.parameter)];
    switch (c.op) {
      case AnimCondition::Op::IsSet:
        return v != 0;
      case AnimCondition::Op::Equals:
        return (v != 0) == (c.value != 0);
      case AnimCondition::Op::Greater:
        return v > c.value;
      case AnimCondition::Op::Less:
        return v < c.value;
    }
    return false;
  }

  // Takes the first transition that holds: from any state first, then from this one.
  void EvaluateTransitions() {
    const AnimatorController& ctl = *controller;
    const AnimState& s = Current();
    auto take = [&](int index) {
      const AnimTransition& t = ctl.transitions[static_cast<std::size_t>(index)];
      if (t.from < 0 && t.to == current && !t.toSelf) return false;
      if (t.exitTime && time + kTimeEpsilon < *t.exitTime * static_cast<double>(s.length))
        return false;
      for (const AnimCondition& c : t.conditions)
        if (!Holds(c)) return false;
      for (const AnimCondition& c : t.conditions)
        if (ctl.parameters[static_cast<std::size_t>(c.parameter)].type == AnimParamType::Trigger)
          values[static_cast<std::size_t>(c.parameter)] = 0;
      Enter(t.to, t.offset, t.fade);
      ApplyPose();
      return true;
    };
    for (int index : ctl.anyStateTransitions)
      if (take(index)) return;
    for (int index : s.transitions)
      if (take(index)) return;
  }

  void Advance(float dt) {
    if (current < 0) Enter(controller->defaultState, 0, 0);
    if (!(dt > 0)) dt = 0;  // no reverse play; NaN reads as 0
    time += dt;
    if (fadeLength > 0) {
      fadeElapsed += dt;
      if (fadeElapsed >= fadeLength) fadeLength = 0;
    }
    if (!ApplyPose() || !FireEvents()) return;
    EvaluateTransitions();
  }
};

Animator::Animator() = default;
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      speed(other.speed),
      unscaledTime(other.unscaledTime) {}
Animator::~Animator() = default;

Animator::State& Animator::Runtime() {
  // Built on first use, and again when code points the animator at another controller.
  if (!state_)
    state_ = std::make_unique<State>(*this, controller);
  else if (state_->controller != controller)
    state_->Reset(controller);
  return *state_;
}

void Animator::Start() {
  State& st = Runtime();
  if (!st.controller || st.current >= 0) return;  // a Play before the start wins
  st.Enter(st.controller->defaultState, 0, 0);
  st.ApplyPose();
}

void Animator::Update() {
  float dt = unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  Advance(dt * speed);
}

void Animator::Advance(float dt) {
  if (!Enabled() || IsDestroyed() || !controller) return;
  Runtime().Advance(dt);
}

// ---------------------------------------------------------------- public operations

namespace {

// An animator without a controller says so once per object and call.
void WarnNoController(const Object& o, std::string_view call) {
  static std::set<std::string, std::less<>> seen;
  std::string key = o.Path() + ":" + std::string(call);
  if (seen.insert(key).second)
    Log::Warning(Format("Animator on '{0}' has no controller ({1})", o.Path(), call));
}

}  // namespace

void Animator::Play(std::string_view state) {
  Play(state, 0.0f);
}

void Animator::Play(std::string_view state, float normalizedTime) {
  if (!controller) {
    WarnNoController(object(), "Play " + std::string(state));
    return;
  }
  int index = controller->FindState(state);
  if (index < 0) {
    if (controller->FirstWarning("state:" + std::string(state)))
      Log::Warning(Format("Animator controller {0} has no state '{1}' (Play on '{2}')",
                          controller->name, state, object().Path()));
    return;
  }
  State& st = Runtime();
  st.Enter(index, normalizedTime, 0);
  if (IsActiveAndEnabled()) st.ApplyPose();
}

const std::string& Animator::CurrentStateName() const {
  static const std::string kNone;
  if (!state_ || !controller || state_->controller != controller || state_->current < 0)
    return kNone;
  return state_->Current().name;
}

float Animator::NormalizedTime() const {
  if (CurrentStateName().empty()) return 0;
  return static_cast<float>(state_->time / state_->Current().length);
}

int Animator::ParameterIndex(std::string_view name, AnimParamType type, const char* call) const {
  if (!controller) {
    WarnNoController(object(), std::string(call) + " " + std::string(name));
    return -1;
  }
  int index = controller->FindParameter(name);
  if (index < 0) {
    if (controller->FirstWarning("parameter:" + std::string(name)))
      Log::Warning(Format("Animator controller {0} has no parameter '{1}' ({2} on '{3}')",
                          controller->name, name, call, object().Path()));
    return -1;
  }
  AnimParamType actual = controller->parameters[static_cast<std::size_t>(index)].type;
  if (actual != type) {
    static const char* const kTypeNames[] = {"bool", "float", "trigger"};
    if (controller->FirstWarning(Format("type:{0}:{1}", name, static_cast<int>(type))))
      Log::Warning(
          Format("Animator controller {0}: parameter '{1}' is a {2}, not a {3} ({4} on "
                 "'{5}')",
                 controller->name, name, kTypeNames[static_cast<int>(actual)],
                 kTypeNames[static_cast<int>(type)], call, object().Path()));
    return -1;
  }
  return index;
}

float Animator::ParameterValue(int index) const {
  // An animator that has not run yet reads the controller's defaults.
  if (state_ && state_->controller == controller)
    return state_->values[static_cast<std::size_t>(index)];
  return controller->parameters[static_cast<std::size_t>(index)].defaultValue;
}

void Animator::SetTrigger(std::string_view name) {
  int i = ParameterIndex(name, AnimParamType::Trigger, "SetTrigger");
  if (i >= 0) Runtime().values[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  int i = ParameterIndex(name, AnimParamType::Trigger, "ResetTrigger");
  if (i >= 0) Runtime().values[static_cast<std::size_t>(i)] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i = ParameterIndex(name, AnimParamType::Bool, "SetBool");
  if (i >= 0) Runtime().values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  int i = ParameterIndex(name, AnimParamType::Bool, "GetBool");
  return i >= 0 && ParameterValue(i) != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  int i = ParameterIndex(name, AnimParamType::Float, "SetFloat");
  if (i >= 0) Runtime().values[static_cast<std::size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  int i = ParameterIndex(name, AnimParamType::Float, "GetFloat");
  return i >= 0 ? ParameterValue(i) : 0.0f;
}

const AnimatorController& NamedAsset<AnimatorController>::Get(std::string_view name) {
  return AnimatorController::Get(name);
}
WB_REGISTER_COMPONENT(Animator, "Animator") {
  t.WB_FIELD(controller)
      .WB_FIELD(speed)
      .WB_FIELD(unscaledTime)
      .Op("Play", static_cast<void (Animator::*)(std::string_view)>(&Animator::Play))
      .Op("Play", static_cast<void (Animator::*)(std::string_view, float)>(&Animator::Play))
      .Op("SetTrigger", &Animator::SetTrigger)
      .Op("ResetTrigger", &Animator::ResetTrigger)
      .Op("SetBool", &Animator::SetBool)
      .Op("SetFloat", &Animator::SetFloat);
}

}  // namespace engine
