/*
 * While the shake flag is set, each physics step moves the object to a random local position
 * between the two limits, and the last step puts back the position recorded at start. ShakeCamera
 * sets the time and the flag; the static call forwards to the registered instance.
 */
#include "combat/camera_shake.h"

#include "platform/core/random.h"
#include "platform/core/singleton.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"

CameraShake* CameraShake::instance() {
  return engine::Singleton<CameraShake>::Get();
}

void CameraShake::Wake() {
  engine::Singleton<CameraShake>::Replace(this);
}

void CameraShake::Start() {
  // ShakeCamera and PhysicsStep both overwrite timeOfShake, so the default length is copied aside
  // first.
  timeOfShakeStore = timeOfShake;
  cameraInitialPosition = transform().LocalPosition();
}

void CameraShake::ShakeCamera(float shakeTime, std::optional<engine::Vec3> min,
                              std::optional<engine::Vec3> max) {
  // Zero or less asks for the default length; Shake passes -1 for this.
  if (shakeTime <= 0) shakeTime = timeOfShakeStore;
  timeOfShake = shakeTime;  // a running shake restarts; lengths do not add up
  // Limits given here stay in force for later shakes that pass none.
  if (min) axisShakeMin = *min;
  if (max) axisShakeMax = *max;
  shake = true;
}

void CameraShake::ShakeLastRegisteredCamera(float shakeTime, std::optional<engine::Vec3> min,
                                            std::optional<engine::Vec3> max) {
  if (CameraShake* c = instance()) c->ShakeCamera(shakeTime, min, max);
}

void CameraShake::PhysicsStep() {
  if (!shake) return;
  float x = engine::Random::Range(axisShakeMin.x, axisShakeMax.x);
  float y = engine::Random::Range(axisShakeMin.y, axisShakeMax.y);
  float z = engine::Random::Range(axisShakeMin.z, axisShakeMax.z);
  transform().SetLocalPosition({x, y, z});
  timeOfShake -= engine::Time::PhysicsStepLength();
  if (timeOfShake <= 0) {
    shake = false;
    transform().SetLocalPosition(cameraInitialPosition);
  }
}

WB_REGISTER_COMPONENT(CameraShake, "CameraShake") {
  t.WB_FIELD(axisShakeMin)
      .WB_FIELD(axisShakeMax)
      .WB_FIELD(timeOfShake)
      .Op("Shake", &CameraShake::Shake);
}
