/*
 * Connects the HUD to the run: the wake caches what later calls use and subscribes to the spawner,
 * the reward controller and the hero. Kills, boss damage and power-up changes then arrive as
 * events that redraw their own part, while the per-frame update polls the hero for the meter, the
 * low-health effects and the slow-motion picture. Alerts go through Alert, which has AlertParent
 * pick a slot, instantiates the template there and sets its text. Handlers added later to a boss
 * or a power-up are removed again when it dies or wears off.
 */
#include "hud/hud_controller.h"

#include <stdexcept>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "hud/ui_alert.h"
#include "platform/animation/animator.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"
#include "prefs/player_preferences.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"

namespace _local::Scripts {
namespace {

using Whirlboom::BasePowerUp;
using Whirlboom::LivingBeing;

}  // namespace

// Its registration makes every reference but the alerts' places required: the wake runs only
// with them all set.
void HUDController::Wake() {
  PlayerController& hero = *player;
  _playerLivingBeing = engine::Ref<LivingBeing>(hero.object().GetComponent<LivingBeing>());
  engine::PostProfile& profile = postVolume->Profile();
  _hurtVignette = &profile.vignette;
  _colorGrading = &profile.colorGrading;
  // The value Update goes back to when slow motion ends, so it must be read before anything here
  // changes it.
  _regularSaturation = _colorGrading->saturation;
  _wasInSlowMoPreviousFrame = hero.isInSlowMotion();
  _bodyCountAnimator =
      engine::Ref<engine::Animator>(bodyCountText->object().GetComponent<engine::Animator>());
  bossHealthUI->SetActive(false);

  rewardController->onPowerUpPickedUp.Add(this, &HUDController::PowerUpPickUpHandler);
  Whirlboom::EnemySpawner& spawner = *enemySpawner;
  spawner.onEnemyKilled.Add(this, &HUDController::EnemyKilledHandler);
  spawner.onBossSpawned.Add(this, &HUDController::BossSpawnedHandler);
  Need(_playerLivingBeing, "player's LivingBeing")
      .onDamageTaken.Add(this, &HUDController::PlayerDamageTakenHandler);
  // Set last, so a wake that throws partway leaves Update idle.
  _ready = true;
}

void HUDController::Start() {
  using Whirlboom::Storage::PlayerPreferences;
  if (!PlayerPreferences::IntroFinished()) return;
  const int games = PlayerPreferences::GamesStartedSinceIntroFinished();
  // The goal shows for counts 0 and 1, then at each multiple of five: 5 and 10 show it, 2 to 4 and
  // 6 to 9 do not.
  if (games < 2 || games % 5 == 0) ShowSmallAlert("Defeat 99 goblins");
}

void HUDController::Update() {
  if (!_ready) return;  // its wake reported what is missing
  const PlayerController* hero = player.get();
  const LivingBeing* being = _playerLivingBeing.get();
  if (!hero || !being || !postVolume) return;  // the scene is being torn down
  // With 2 seconds left of 4 the meter is half full.
  slowMotionMeter->fillAmount = hero->slowMotionLeft() / hero->maxSlowMotionTime;

  // Holds at 0 as well, so the effects stay on once the hero is dead.
  const bool lowHealth = being->health < 2;
  _hurtVignette->enabled = lowHealth;
  lowHealthIndicator->SetActive(lowHealth);

  const bool slowMo = hero->isInSlowMotion();
  // Saturation is written only on the frame where slow motion starts or ends, not on those
  // between.
  if (slowMo != _wasInSlowMoPreviousFrame)
    _colorGrading->saturation = slowMo ? _slowMoSaturation : _regularSaturation;
  _wasInSlowMoPreviousFrame = slowMo;
}

namespace {

// Any live child fills a slot, whatever its components; one already destroyed no longer does, so
// its slot can be reused at once.
bool HoldsAlert(const engine::Transform& slot) {
  for (const engine::Transform* c : slot.Children())
    if (!c->object().IsDestroyed()) return true;
  return false;
}

// The first free slot; with every slot taken, the first one's alert (the oldest, as slots
// fill in order) gives way.
engine::Transform& AlertParent(engine::Object& placement) {
  engine::Transform* first = nullptr;
  for (engine::Transform* child : placement.transform.Children()) {
    // An alert lying directly under the placement is not a slot and must not receive another
    // alert.
    if (child->object().IsDestroyed() || child->object().GetComponent<UIAlert>()) continue;
    if (!first) first = child;
    if (!HoldsAlert(*child)) return *child;
  }
  if (!first) return placement.transform;
  // With two slots, both taken, the first is emptied here and the new alert goes into it.
  for (engine::Transform* c : first->Children()) engine::Destroy(&c->object());
  return *first;
}

}  // namespace

// Returns the new alert so that the caller can add to it, as the power-up pick-up does with its
// detail line. Choosing the parent may already destroy an older alert, before the new one exists.
// A template without a usable UIAlert throws, so callers need no null check.
UIAlert* HUDController::Alert(const engine::TemplateRef& prefab,
                              const engine::Ref<engine::Object>& placement, std::string alertText) {
  engine::Object& parent = Need(placement, "alert placement");
  engine::Object* copy =
      engine::Instantiate(prefab, std::nullopt, std::nullopt, &AlertParent(parent));
  UIAlert* alert = copy->GetComponent<UIAlert>();
  if (!alert || !alert->textArea)
    throw std::runtime_error(
        engine::Format("HUDController: the alert template {0} has no UIAlert "
                       "with a textArea",
                       prefab->Name()));
  alert->textArea->SetText(std::move(alertText));
  return alert;
}

void HUDController::ShowAlert(std::string alertText) {
  Alert(alertPrefab, alertPlacement, std::move(alertText));
}

UIAlert* HUDController::ShowAlertFrom(const engine::TemplateRef& prefab, std::string alertText) {
  // An unset template falls back to the HUD's own large alert.
  return Alert(prefab ? prefab : alertPrefab, alertPlacement, std::move(alertText));
}

void HUDController::ShowSmallAlert(std::string alertText) {
  Alert(smallAlertPrefab, smallAlertPlacement, std::move(alertText));
}

void HUDController::RedrawPowerUps() {
  engine::Object& container = Need(powerUpsContainer, "powerUpsContainer");
  // Every child goes, so the container must hold nothing but these icons.
  for (engine::Transform* child : container.transform.Children()) engine::Destroy(&child->object());
  for (const auto& [name, ref] : BasePowerUp::activePowerUps()) {
    const BasePowerUp* powerUp = ref.get();
    // An entry whose power-up is gone gets no icon.
    if (!powerUp) continue;
    // Named like the power-up's own object: a name in use already, so nothing to store.
    engine::Object* icon = engine::CreateObject(powerUp->object().Name(), &container.transform);
    auto* image = icon->AddComponent<engine::Image>();
    image->sprite = powerUp->hudIcon;
    engine::Color c = image->color;
    c.a = 0.8f;
    image->color = c;
  }
}

void HUDController::EnemyKilledHandler(LivingBeing*) {
  // The total is read from the spawner, not counted here, so the spawner must raise its count
  // before it raises onEnemyKilled.
  bodyCountText->SetText(std::to_string(enemySpawner->enemiesKilled()));
  if (_bodyCountAnimator) _bodyCountAnimator->SetTrigger("increment");
}

void HUDController::BossSpawnedHandler(LivingBeing* boss) {
  bossHealthUI->SetActive(true);
  // Subscribed on the boss itself, so each boss that spawns brings its own pair of handlers, which
  // BossDeathHandler takes off.
  boss->onDamageTaken.Add(this, &HUDController::BossDamageTakenHandler);
  boss->onDeath.Add(this, &HUDController::BossDeathHandler);
}

void HUDController::BossDamageTakenHandler(LivingBeing* boss) {
  // 30 health of a starting 120 fills 0.25; the casts keep the fraction, and a hit that takes
  // health below zero reads as empty.
  bossHealthBar->fillAmount =
      boss->health > 0 ? static_cast<float>(boss->health) / static_cast<float>(boss->startingHealth)
                       : 0.0f;
}

void HUDController::BossDeathHandler(LivingBeing* boss) {
  bossHealthUI->SetActive(false);
  // This runs while onDeath is being raised, so the event has to allow a handler to remove itself
  // during the call.
  boss->onDamageTaken.Remove(this, &HUDController::BossDamageTakenHandler);
  boss->onDeath.Remove(this, &HUDController::BossDeathHandler);
}

void HUDController::PlayerDamageTakenHandler(LivingBeing* livingBeing) {
  // A fatal hit gives no flash.
  if (livingBeing->IsAlive()) screenFlashAnimator->SetTrigger("damaged");
}

void HUDController::PowerUpPickUpHandler(BasePowerUp* powerUp) {
  if (powerUpAlertPrefab) {
    UIAlert* alert = Alert(powerUpAlertPrefab, alertPlacement, powerUp->powerUpName);
    alert->SetDetail(powerUp->description);
  } else {
    ShowAlert(powerUp->powerUpName);
  }
  // Added at pick-up, since a power-up's end is announced by the power-up itself and not by the
  // reward controller's event used here.
  powerUp->onPowerUpWornOff.Add(this, &HUDController::PowerUpWornOffHandler);
  RedrawPowerUps();
}

void HUDController::PowerUpWornOffHandler(BasePowerUp* powerUp) {
  powerUp->onPowerUpWornOff.Remove(this, &HUDController::PowerUpWornOffHandler);
  // The icons come from the registry, so a power-up must have left it before raising
  // onPowerUpWornOff, or its icon would be drawn again.
  RedrawPowerUps();
}

WB_REGISTER_COMPONENT(HUDController, "HUDController") {
  // Registered in the order the fields are declared; all but the alerts' places are required.
  t.WB_FIELD(enemySpawner)
      .Required()
      .WB_FIELD(player)
      .Required()
      .WB_FIELD(rewardController)
      .Required()
      .WB_FIELD(postVolume)
      .Required()
      .WB_FIELD(bodyCountText)
      .Required()
      .WB_FIELD(slowMotionMeter)
      .Required()
      .WB_FIELD(alertPlacement)
      .WB_FIELD(smallAlertPlacement)
      .WB_FIELD(lowHealthIndicator)
      .Required()
      .WB_FIELD(powerUpsContainer)
      .Required()
      .WB_FIELD(screenFlashAnimator)
      .Required()
      .WB_FIELD(bossHealthUI)
      .Required()
      .WB_FIELD(bossHealthBar)
      .Required()
      .WB_FIELD(alertPrefab)
      .WB_FIELD(smallAlertPrefab)
      .WB_FIELD(powerUpAlertPrefab)
      .Op("ShowAlert", &HUDController::ShowAlert)
      .Op("ShowSmallAlert", &HUDController::ShowSmallAlert)
      .Op("RedrawPowerUps", &HUDController::RedrawPowerUps);
}

}  // namespace _local::Scripts
