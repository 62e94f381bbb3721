/*
 * Connects the auto zoom camera's reset to two events: the player's shots, and the revival of the
 * LivingBeing on the player's object. Enabling adds both handlers and disabling removes the same
 * pairs, so a switched-off controller resets nothing.
 */
#include "camera/camera_zoom_controller.h"

#include <stdexcept>

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

using lumenkit::camera::AutoZoomCameraOrthographic;

void CameraZoomController::OnEnable() {
  if (!player || !autoZoomCamera)
    throw std::runtime_error("CameraZoomController needs its player and autoZoomCamera");
  // The camera itself is the receiver, so a shot reaches its reset directly; only the revival goes
  // through ReviveListener, which drops the LivingBeing argument that the reset does not take.
  player->onFired.Add(autoZoomCamera.get(), &AutoZoomCameraOrthographic::ResetToDefaultZoom);
  if (auto* lb = player->object().GetComponent<LivingBeing>())
    lb->onRevived.Add(this, &CameraZoomController::ReviveListener);
}

void CameraZoomController::OnDisable() {
  // At scene teardown the hero may be gone before this: then there is nothing to detach.
  PlayerController* p = player.get();
  if (!p) return;
  p->onFired.Remove(autoZoomCamera.get(), &AutoZoomCameraOrthographic::ResetToDefaultZoom);
  if (auto* lb = p->object().GetComponent<LivingBeing>())
    lb->onRevived.Remove(this, &CameraZoomController::ReviveListener);
}

void CameraZoomController::ReviveListener(LivingBeing*) {
  autoZoomCamera->ResetToDefaultZoom();
}

WB_REGISTER_COMPONENT(CameraZoomController, "CameraZoomController") {
  t.WB_FIELD(autoZoomCamera)
      .WB_FIELD(player)
      .Op("ReviveListener", &CameraZoomController::ReviveListener);
}

}  // namespace Whirlboom
