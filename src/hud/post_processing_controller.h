// Pulses the chromatic aberration of the post-processing volume on its own object: intensity
// chromaticPulseAmount x sin(t), t the real seconds since the application started, so the pulse
// goes on in slow motion and while paused. The volume shows no aberration at or below 0, so
// the picture pulses for about pi seconds and rests for about pi seconds.
#pragma once

#include "platform/core/component.h"
#include "platform/render/components.h"

namespace Whirlboom {

class PostProcessingController : public engine::Component {
 public:
  bool pulseChromaticAbberation = false;
  float chromaticPulseAmount = 0.5f;  // peak intensity

 protected:
  void Wake() override;
  void Update() override;

 private:
  engine::Ref<engine::PostVolume> _volume;
  // The volume's own copy of the setting; valid while _volume is.
  engine::ChromaticAberrationSettings* _aberration = nullptr;
};

}  // namespace Whirlboom
