#include "run/power_ups/base_power_up.h"

#include <stdexcept>

#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

// Returns a pointer into the vector, so adding or removing entries makes it invalid.
const PowerUpRegistry::Entry* PowerUpRegistry::Find(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.first == name) return &e;
  return nullptr;
}

bool PowerUpRegistry::TryAdd(const std::string& name, BasePowerUp* powerUp) {
  if (Find(name)) return false;
  entries_.emplace_back(name, engine::Ref<BasePowerUp>(powerUp));
  return true;
}

void PowerUpRegistry::Remove(const std::string& name) {
  std::erase_if(entries_, [&](const Entry& e) { return e.first == name; });
}

namespace {

// The registry's names joined with ", ", written straight into a log line.
struct ActiveNames {};

void AppendArg(std::string& out, const ActiveNames&) {
  bool first = true;
  for (const auto& [name, ref] : BasePowerUp::activePowerUps()) {
    if (!first) out += ", ";
    out += name;
    first = false;
  }
}

// Built with the program rather than at the first pick-up, which may come in the middle of play.
PowerUpRegistry g_registry;

}  // namespace

PowerUpRegistry& BasePowerUp::Registry() {
  return g_registry;
}

const PowerUpRegistry& BasePowerUp::activePowerUps() {
  return Registry();
}

std::string BasePowerUp::ListActivePowerUps() {
  std::string out;
  for (const auto& [name, ref] : Registry()) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

void BasePowerUp::PurgeActivePowerUps() {
  Registry().Clear();
}

void BasePowerUp::Wake() {
  _collider = engine::Ref<engine::Collider2D>(GetComponent<engine::Collider2D>());
  _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  // Pick-up arrives through OnTriggerContact, so a missing or solid collider is refused at once.
  if (!_collider || !_collider->isTrigger)
    throw std::runtime_error("Power up colliders must always be set up as triggers(" +
                             object().Name() + ")");
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(secondsActive > 0))
    throw std::runtime_error("secondsActive must be more than zero (" + object().Name() + ")");
}

void BasePowerUp::PhysicsStep() {
  _timeSinceAppeared += engine::Time::PhysicsStepLength();
  if (!_isPickedUp && !doesNotDisappear && _timeSinceAppeared > secondsBeforeDisappears) {
    if (engine::Animator* a = _animator.get()) a->SetTrigger("disappear");
    // One pending removal does what one per step would: the first of them ends the object,
    // and a pick-up cancels them all.
    if (!IsInvoking("DestroySelf")) Invoke("DestroySelf", 2.0f);
  }
}

void BasePowerUp::OnTriggerContact(engine::Collider2D& other) {
  if (_isPickedUp) return;
  if (!other.object().CompareTag(playerTag)) return;
  _isPickedUp = true;
  _pickedUpBy = engine::Ref<engine::Object>(&other.object());
  if (engine::Collider2D* c = _collider.get()) c->SetEnabled(false);
  // Collected while blinking away: the pending removal would cut a timed effect short and leave
  // its registry entry behind, so the collected power-up keeps its own schedule instead.
  CancelInvoke("DestroySelf");
  Audio::PlaySoundIfAny(Audio::SoundEffectType::ItemPickedUp);

  PowerUpRegistry& registry = Registry();
  const PowerUpRegistry::Entry* entry = registry.Find(powerUpName);
  if (entry && !entry->second) {
    registry.Remove(powerUpName);  // its object is gone (an earlier scene): a stale entry
    entry = nullptr;
  }
  engine::Object* player = _pickedUpBy.get();
  if (oneTimeImmediateEffect) {
    engine::Log::Info("Player picked up PowerUp \"{0}\". Current active powerups: {1}", powerUpName,
                      ActiveNames{});
    object().SendMessage("OnPickUp", player);
    Invoke("DestroySelf", 3.0f);
  } else if (!entry) {
    registry.TryAdd(powerUpName, this);
    object().SendMessage("OnPickUp", player);
    engine::Log::Info("Player picked up PowerUp \"{0}\". Current active powerups: {1}", powerUpName,
                      ActiveNames{});
    Invoke("PowerUpActiveTimeEnded", secondsActive);
  } else {
    BasePowerUp* registered = entry->second.get();
    if (!registered->IsInvoking("PowerUpActiveTimeEnded"))
      throw std::runtime_error("Found active " + registered->object().Name() + " (" +
                               registered->powerUpName +
                               ") powerup without invoking PowerUpActiveTimeEnded");
    registered->CancelInvoke("PowerUpActiveTimeEnded");
    registered->Invoke("PowerUpActiveTimeEnded", secondsActive);
    engine::Log::Info(
        "Player picked up already active PowerUp \"{0}\". Resetting wear off timeout. Current "
        "active powerups: {1}",
        powerUpName, ActiveNames{});
    Invoke("DestroySelf", 3.0f);
  }
  onPowerUpPickedUp.Raise(this);
  if (engine::Animator* a = _animator.get()) a->SetTrigger("pickup");
}

void BasePowerUp::PowerUpActiveTimeEnded() {
  object().SendMessage("OnWornOff", _pickedUpBy.get());
  // Only this power-up's own entry: after a purge the name may belong to a newer one.
  if (const auto* e = Registry().Find(powerUpName); e && e->second.get() == this)
    Registry().Remove(powerUpName);
  engine::Log::Info("PowerUp \"{0}\" worn off. Current active powerups: {1}", powerUpName,
                    ActiveNames{});
  onPowerUpWornOff.Raise(this);
  engine::Destroy(&object());
}

void BasePowerUp::DestroySelf() {
  engine::Destroy(&object());
}

void BasePowerUp::onBecomeInvisible() {
  if (engine::Collider2D* c = _collider.get()) c->SetEnabled(false);
}

WB_REGISTER_COMPONENT(BasePowerUp, "BasePowerUp") {
  t.WB_FIELD(powerUpName)
      .WB_FIELD(description)
      .WB_FIELD(hudIcon)
      .WB_FIELD(secondsBeforeDisappears)
      .WB_FIELD(secondsActive)
      .WB_FIELD(doesNotDisappear)
      .WB_FIELD(oneTimeImmediateEffect)
      .WB_FIELD(playerTag)
      .WB_FIELD(onPowerUpPickedUp)
      .WB_FIELD(onPowerUpWornOff)
      .Op("PowerUpActiveTimeEnded", &BasePowerUp::PowerUpActiveTimeEnded)
      .Op("DestroySelf", &BasePowerUp::DestroySelf)
      .Op("onBecomeInvisible", &BasePowerUp::onBecomeInvisible);
}

}  // namespace Whirlboom
