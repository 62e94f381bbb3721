/*
 * Turns the two button presses into events and decides nothing itself: LevelController listens to
 * both, reviving the hero on the first and showing the game-over screen on the second.
 */
#include "run/get_extra_life_screen.h"

#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void GetExtraLifeScreen::OnGetExtraLifePressed() {
  OnExtraLifeGranted.Raise();
}

void GetExtraLifeScreen::OnDeclineExtraLifePressed() {
  OnExtraLifeRejected.Raise();
}

WB_REGISTER_COMPONENT(GetExtraLifeScreen, "GetExtraLifeScreen") {
  t.WB_FIELD(OnExtraLifeGranted)
      .WB_FIELD(OnExtraLifeRejected)
      .Op("OnGetExtraLifePressed", &GetExtraLifeScreen::OnGetExtraLifePressed)
      .Op("OnDeclineExtraLifePressed", &GetExtraLifeScreen::OnDeclineExtraLifePressed);
}

}  // namespace Whirlboom
