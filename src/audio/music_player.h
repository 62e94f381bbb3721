// Asks the music manager for a kind of music when its object is enabled or started (scene
// data places one in each scene).
#pragma once

#include "audio/music_type.h"
#include "platform/core/component.h"

namespace Whirlboom::Audio {

class MusicPlayer : public engine::Component {
 public:
  bool playOnEnable = false;
  float delayOnEnable = 0;
  bool playOnStart = false;
  float delayOnStart = 0;
  bool dontRestartIfAlreadyPlaying = true;
  MusicType musicToPlay = MusicType::Menu;

  void Play();
  void PlayTrackTypeIfNotAlreadyPlaying();

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void Request(float delay);
};

}  // namespace Whirlboom::Audio
