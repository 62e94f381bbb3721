// Announces a new wave on the HUD with a large alert when the spawner switches to it: the
// text of the wave's entry in `waveAlerts` (by wave index; an empty text, or no entry, says
// nothing). The opening wave is never announced: the run's reminder has the screen then.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace _local::Scripts {
class HUDController;
}

namespace Whirlboom {

class EnemySpawner;

class WaveAnnouncer : public engine::Component {
 public:
  engine::Ref<EnemySpawner> enemySpawner;
  engine::Ref<_local::Scripts::HUDController> hud;
  std::vector<std::string> waveAlerts;

 protected:
  void Wake() override;
  void Update() override;

 private:
  int _announcedIndex = 0;
};

}  // namespace Whirlboom
