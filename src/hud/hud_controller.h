// The in-run overlay of the arena. It shows the body count and bumps it on every kill, fills
// the slow-motion meter every frame, keeps a row of icons for the active power-ups, floats
// alerts (a power-up's name on pick-up, a goal at the start of some runs), shows the boss's
// bar while he lives, flashes the screen when the hero is hurt, and drives two effects of the
// arena's post volume: the vignette at the hero's last point of health, and a desaturated
// picture in slow motion. It only reads other components and listens to their events.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/data/template_ref.h"
#include "platform/render/components.h"

class PlayerController;

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace Whirlboom {
class BasePowerUp;
class EnemySpawner;
class LivingBeing;
class RewardController;
}  // namespace Whirlboom

namespace _local::Scripts {

class UIAlert;

class HUDController : public engine::Component {
 public:
  engine::Ref<Whirlboom::EnemySpawner> enemySpawner;
  engine::Ref<PlayerController> player;  // its object carries the hero's LivingBeing
  engine::Ref<Whirlboom::RewardController> rewardController;
  engine::Ref<engine::PostVolume> postVolume;
  engine::Ref<engine::Text> bodyCountText;  // its object has an animator with "increment"
  engine::Ref<engine::Image> slowMotionMeter;
  engine::Ref<engine::Object> alertPlacement;
  engine::Ref<engine::Object> smallAlertPlacement;
  engine::Ref<engine::Object> lowHealthIndicator;     // shown while the hero's health is below 2
  engine::Ref<engine::Object> powerUpsContainer;      // arranges the icons it holds
  engine::Ref<engine::Animator> screenFlashAnimator;  // trigger "damaged"
  engine::Ref<engine::Object> bossHealthUI;
  engine::Ref<engine::Image> bossHealthBar;
  engine::TemplateRef alertPrefab;
  engine::TemplateRef smallAlertPrefab;
  // A power-up's large alert, with its line of what it does; none: `alertPrefab`.
  engine::TemplateRef powerUpAlertPrefab;

  void ShowAlert(std::string alertText);
  void ShowSmallAlert(std::string alertText);
  // A large alert of another look (a kill streak's) in the large alerts' place.
  UIAlert* ShowAlertFrom(const engine::TemplateRef& prefab, std::string alertText);
  // Rebuilds the icon row from the registry of active power-ups.
  void RedrawPowerUps();

  void EnemyKilledHandler(Whirlboom::LivingBeing* enemy);
  void BossSpawnedHandler(Whirlboom::LivingBeing* bossLivingBeing);
  void BossDamageTakenHandler(Whirlboom::LivingBeing* bossLivingBeing);
  void BossDeathHandler(Whirlboom::LivingBeing* bossLivingBeing);
  void PlayerDamageTakenHandler(Whirlboom::LivingBeing* livingBeing);
  void PowerUpPickUpHandler(Whirlboom::BasePowerUp* powerUp);
  void PowerUpWornOffHandler(Whirlboom::BasePowerUp* powerUp);

 protected:
  void Wake() override;
  void Start() override;
  void Update() override;

 private:
  // A placement's children that are not alerts themselves are its slots, one alert each, so
  // alerts shown together stack instead of covering one another; a placement without slots
  // takes its alerts itself.
  UIAlert* Alert(const engine::TemplateRef& prefab, const engine::Ref<engine::Object>& placement,
                 std::string alertText);

  engine::Ref<Whirlboom::LivingBeing> _playerLivingBeing;
  // The volume's own copy of its settings; valid while postVolume is.
  engine::VignetteSettings* _hurtVignette = nullptr;
  engine::ColorGradingSettings* _colorGrading = nullptr;
  float _regularSaturation = 0;
  float _slowMoSaturation = -40;
  engine::Ref<engine::Animator> _bodyCountAnimator;
  bool _wasInSlowMoPreviousFrame = false;
  bool _ready = false;  // every reference was found at wake
};

}  // namespace _local::Scripts
