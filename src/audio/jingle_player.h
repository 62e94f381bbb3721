// Plays an end screen's jingle when its object is enabled (scene data places one on each end
// screen). The music holds its place meanwhile, so the next run carries the track on.
#pragma once

#include "audio/music_type.h"
#include "platform/core/component.h"

namespace Whirlboom::Audio {

class JinglePlayer : public engine::Component {
 public:
  bool playOnEnable = true;
  MusicType jingleToPlay = MusicType::GameOver;

  void Play();

 protected:
  void OnEnable() override;
};

}  // namespace Whirlboom::Audio
