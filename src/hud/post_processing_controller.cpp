/*
 * Finds the volume beside it at wake, then writes a sine of real time into its aberration setting
 * every frame while the pulse is on.
 */
#include "hud/post_processing_controller.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void PostProcessingController::Wake() {
  engine::PostVolume* volume = GetComponent<engine::PostVolume>();
  if (!volume)
    throw std::runtime_error("PostProcessingController needs a PostVolume on its own object");
  _volume = engine::Ref<engine::PostVolume>(volume);
  _aberration = &volume->Profile().chromaticAberration;
}

void PostProcessingController::Update() {
  // _aberration points into the volume's profile, so _volume is checked before it is used.
  if (!pulseChromaticAbberation || !_volume) return;
  // Kept in double until after the sine, so the phase stays fine-grained in a long session.
  const double t = engine::Time::RealtimeSinceStartup();
  _aberration->intensity = chromaticPulseAmount * static_cast<float>(std::sin(t));
}

WB_REGISTER_COMPONENT(PostProcessingController, "PostProcessingController") {
  t.WB_FIELD(pulseChromaticAbberation).WB_FIELD(chromaticPulseAmount);
}

}  // namespace Whirlboom
