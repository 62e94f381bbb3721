/*
 * Compares the spawner's wave index with the last one seen every frame and sends the new wave's
 * text to the HUD when it changes.
 */
#include "hud/wave_announcer.h"

#include <stdexcept>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "hud/hud_controller.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void WaveAnnouncer::Wake() {
  if (!enemySpawner || !hud)
    throw std::runtime_error("WaveAnnouncer needs its enemySpawner and hud");
  _announcedIndex = enemySpawner->activeSettingsIndex();
}

void WaveAnnouncer::Update() {
  const int index = enemySpawner->activeSettingsIndex();
  if (index == _announcedIndex) return;
  // Recorded before the checks below, so a wave without text is dealt with once.
  _announcedIndex = index;
  // The negative test comes first, as the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= waveAlerts.size()) return;
  const std::string& text = waveAlerts[static_cast<std::size_t>(index)];
  if (!text.empty()) hud->ShowAlert(text);
}

WB_REGISTER_COMPONENT(WaveAnnouncer, "WaveAnnouncer") {
  t.WB_FIELD(enemySpawner).WB_FIELD(hud).WB_FIELD(waveAlerts);
}

}  // namespace Whirlboom
