// Shakes the camera by replacing its local position with random offsets for a while. The
// camera shake woken last is the one explosions reach through the static instance.
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"

class CameraShake : public engine::Component {
 public:
  engine::Vec3 axisShakeMin;
  engine::Vec3 axisShakeMax;
  float timeOfShake = 0;  // the default length in data; the time left while shaking

  // The camera shake woken last, or null once it is gone.
  static CameraShake* instance();

  void ShakeCamera(float shakeTime, std::optional<engine::Vec3> _axisShakeMin = std::nullopt,
                   std::optional<engine::Vec3> _axisShakeMax = std::nullopt);
  void Shake() { ShakeCamera(-1); }
  static void ShakeLastRegisteredCamera(float shakeTime,
                                        std::optional<engine::Vec3> _axisShakeMin = std::nullopt,
                                        std::optional<engine::Vec3> _axisShakeMax = std::nullopt);
  bool IsShaking() const { return shake; }

 protected:
  void Wake() override;
  void Start() override;
  void PhysicsStep() override;

 private:
  float timeOfShakeStore = 0;
  bool shake = false;
  engine::Vec3 cameraInitialPosition;
};
