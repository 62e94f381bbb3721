/*
 * Formats the kill count of a streak into a reused buffer and passes the text to the HUD as a
 * small or a large alert.
 */
#include "hud/kill_streak_alert.h"

#include <stdexcept>

#include "hud/hud_controller.h"
#include "platform/core/format.h"
#include "platform/data/reflect.h"
#include "run/reward_controller.h"

namespace Whirlboom {

void KillStreakAlert::Wake() {
  // Both are used unchecked later, so a missing one stops the wake here.
  if (!rewardController || !hud)
    throw std::runtime_error("KillStreakAlert needs its rewardController and hud");
  rewardController->onKillStreak.Add(this, &KillStreakAlert::KillStreakHandler);
  // The 16 spare characters leave room for the number: the default format's 12 characters reserve
  // 28.
  _text.reserve(alertFormat.size() + 16);
}

void KillStreakAlert::KillStreakHandler(int killCount) {
  _text.clear();
  engine::FormatTo(_text, alertFormat, killCount);
  if (killCount >= largeFrom)
    hud->ShowAlertFrom(largeAlertPrefab, _text);
  else
    hud->ShowSmallAlert(_text);
}

WB_REGISTER_COMPONENT(KillStreakAlert, "KillStreakAlert") {
  t.WB_FIELD(rewardController)
      .WB_FIELD(hud)
      .WB_FIELD(alertFormat)
      .WB_FIELD(largeFrom)
      .WB_FIELD(largeAlertPrefab)
      .Op("KillStreakHandler", &KillStreakAlert::KillStreakHandler);
}

}  // namespace Whirlboom
