// Drives the services' showcase scene: records the scene for a while, then shows the replay
// screen playing the clip (and saves it as a GIF when asked), and later asks for a rating.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class ClipPlayer;
class ScreenRecorder;
}  // namespace engine

namespace demo {

class ServicesDemo : public engine::Component {
 public:
  engine::Ref<engine::ScreenRecorder> recorder;
  engine::Ref<engine::ClipPlayer> player;
  engine::Ref<engine::Object> replayScreen;  // shown when the clip plays
  float recordSeconds = 2;                   // real seconds recorded before the replay
  float startDelay = 0.5f;
  bool loop = true;
  bool saveGif = false;           // into the saved clips' folder (--data-dir when given)
  float ratingAfterSeconds = -1;  // below 0: never ask

 protected:
  void Start() override;
  void Update() override;

 private:
  double startedAt_ = 0;
  bool replaying_ = false;
  bool asked_ = false;
};

}  // namespace demo
