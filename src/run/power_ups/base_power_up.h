// What every power-up shares: it lies in the arena for a while, then blinks away unless the hero
// collects it; collecting applies a one-time effect or starts a timed one, which a process-wide
// registry keyed by name keeps until it wears off. The kinds supply only the effect, through the
// messages "OnPickUp" and "OnWornOff" sent to the power-up's own object.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace Whirlboom {

class BasePowerUp;

class PowerUpPickedUpEvent : public engine::Event<BasePowerUp*> {};
class PowerUpWornOffEvent : public engine::Event<BasePowerUp*> {};

// Name -> the power-up whose timed effect of that name is active, in the order of entry.
// It holds weak references only: power-up objects belong to their scene.
class PowerUpRegistry {
 public:
  using Entry = std::pair<std::string, engine::Ref<BasePowerUp>>;
  // Room for every kind at once, so that a pick-up in play grows nothing.
  PowerUpRegistry() { entries_.reserve(16); }
  // The entry of that name, or null.
  const Entry* Find(const std::string& name) const;
  // False (and nothing changes) when the name is taken.
  bool TryAdd(const std::string& name, BasePowerUp* powerUp);
  void Remove(const std::string& name);
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

class BasePowerUp : public engine::Component {
 public:
  std::string powerUpName;
  std::string description;  // what it does, in a few words, under its name on the HUD
  const engine::Sprite* hudIcon = nullptr;
  float secondsBeforeDisappears = 3;
  float secondsActive = 5;
  bool doesNotDisappear = false;
  bool oneTimeImmediateEffect = false;
  std::string playerTag = "Player";
  PowerUpPickedUpEvent onPowerUpPickedUp;
  PowerUpWornOffEvent onPowerUpWornOff;

  static const PowerUpRegistry& activePowerUps();
  // Names in the registry, joined with ", ".
  static std::string ListActivePowerUps();
  // Empties the registry; wears nothing off, cancels and destroys nothing.
  static void PurgeActivePowerUps();

  void PowerUpActiveTimeEnded();
  void DestroySelf();
  void onBecomeInvisible();

  bool IsPickedUp() const { return _isPickedUp; }
  engine::Object* PickedUpBy() const { return _pickedUpBy.get(); }

 protected:
  void Wake() override;
  void PhysicsStep() override;
  void OnTriggerContact(engine::Collider2D& other) override;

 private:
  static PowerUpRegistry& Registry();

  engine::Ref<engine::Collider2D> _collider;
  bool _isPickedUp = false;
  engine::Ref<engine::Object> _pickedUpBy;
  float _timeSinceAppeared = 0;
  engine::Ref<engine::Animator> _animator;
};

}  // namespace Whirlboom
