// Sprite animation state machines set in data. A controller file
// (assets/animations/**/<name>.anim.json) lists parameters (bool, float, trigger), states
// (frames of sprites at a frame rate, looping or not, and property tracks such as colour,
// opacity and scale, for the animator's object or a child by path), transitions (on a
// trigger, on a bool or float condition, at the end of a state, from any state) and events
// at frames that call a public operation of a component on the animator's object.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace engine {

class AnimatorController;  // loaded from data, shared by every animator that names it

class Animator : public Component {
 public:
  const AnimatorController* controller = nullptr;
  float speed = 1;
  // Animates on unscaled time (menus and fades that run while the game is paused).
  bool unscaledTime = false;

  // Plays the state from its start, or from a normalised time (0..1 of its length).
  void Play(std::string_view state, float normalizedTime = 0);
  // The state playing on the first layer; empty when none.
  const std::string& CurrentStateName() const;
  bool IsPlaying(std::string_view state) const { return CurrentStateName() == state; }
  float NormalizedTime() const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // Advances by dt seconds (the world does this every frame while enabled).
  void Advance(float dt);

  Animator();
  Animator(const Animator& other);
  ~Animator() override;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

template <>
struct FieldCodec<const AnimatorController*> {
  static constexpr bool kRemappable = false;
  static void Load(const AnimatorController*& out, const Json& j, LoadContext& ctx);
  static void Remap(const AnimatorController*&, const RemapTable&) {}
};

// Sprite swap: a library maps category + label to a sprite; the resolver shows the sprite of
// its category and label on the sprite renderer (or UI image) of its object.
class SpriteLibrary;  // assets/sprite_libraries/**/<name>.library.json

class SpriteResolver : public Component {
 public:
  const SpriteLibrary* library = nullptr;
  std::string category;
  std::string label;

  void SetCategoryAndLabel(std::string_view category, std::string_view label);
  const std::string& GetCategory() const { return category; }
  const std::string& GetLabel() const { return label; }

 protected:
  void Wake() override;
  void LateUpdate() override;
};

template <>
struct FieldCodec<const SpriteLibrary*> {
  static constexpr bool kRemappable = false;
  static void Load(const SpriteLibrary*& out, const Json& j, LoadContext& ctx);
  static void Remap(const SpriteLibrary*&, const RemapTable&) {}
};

}  // namespace engine
