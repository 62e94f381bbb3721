// Ties the arena camera's zoom to the game: every shot of the hero and every revival of the
// hero sends the camera back to its normal size.
#pragma once

#include "camera/auto_zoom_camera_orthographic.h"
#include "platform/core/component.h"

class PlayerController;

namespace Whirlboom {

class LivingBeing;

class CameraZoomController : public engine::Component {
 public:
  engine::Ref<lumenkit::camera::AutoZoomCameraOrthographic> autoZoomCamera;
  engine::Ref<PlayerController> player;  // its object carries the hero's LivingBeing

  void ReviveListener(LivingBeing* lb);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Whirlboom
