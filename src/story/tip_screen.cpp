/*
 * Times how long a tip has been on screen and lets it close only after a minimum. Enabling
 * restarts the count, each frame adds unscaled time and reveals the close hint once closing is
 * allowed, and Close hands control back to the game.
 */
#include "story/tip_screen.h"

#include "combat/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace Whirlboom::CutScenes {

namespace {

void ShowHint(engine::Object& hint) {
  hint.SetActive(true);
  if (auto* animator = hint.GetComponent<engine::Animator>()) animator->Play("Appear");
}

}  // namespace

void TipScreen::OnEnable() {
  _shownSeconds = 0;
  if (engine::Object* hint = closeHint.get()) {
    hint->SetActive(false);
    // Covers a minimum of zero or less, where the hint is due at once.
    if (CanClose()) ShowHint(*hint);
  }
}

void TipScreen::Update() {
  _shownSeconds += engine::Time::UnscaledDeltaTime();
  // The ActiveSelf test keeps "Appear" from restarting every frame.
  if (engine::Object* hint = closeHint.get(); hint && !hint->ActiveSelf() && CanClose())
    ShowHint(*hint);
}

bool TipScreen::CanClose() const {
  return _shownSeconds >= minimumShowSeconds;
}

void TipScreen::Close() {
  if (!IsActiveAndEnabled() || !CanClose()) return;
  object().SetActive(false);
  if (PlayerController* pc = playerController.get()) pc->SetEnabled(true);
  // Also when the controller was on already: a closed tip never leaves the game frozen.
  engine::Time::SetTimeScale(1);
  // Raised last, so listeners find the tip hidden and time running.
  onClosed.Raise();
}

WB_REGISTER_COMPONENT(TipScreen, "TipScreen") {
  t.WB_FIELD(playerController)
      .WB_FIELD(minimumShowSeconds)
      .WB_FIELD(closeHint)
      .Op("Close", &TipScreen::Close);
}

}  // namespace Whirlboom::CutScenes
