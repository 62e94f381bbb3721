// The replay of the run's last seconds: the arena is recorded from its start, a death stops
// the recording and keeps the clip, an extra life starts a new one, and the game over plays
// the clip of the last death in a loop on the game-over screen. The clip can be saved as a
// GIF (the game-over screen's button) into the saved clips' folder.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/services/animated_clip.h"

namespace engine {
class ClipPlayer;
class ScreenRecorder;
}  // namespace engine

namespace Whirlboom {
class LevelController;
}

class GifRecorder : public engine::Component {
 public:
  engine::Ref<engine::ScreenRecorder> recorder;
  engine::Ref<Whirlboom::LevelController> levelController;
  engine::Ref<engine::ClipPlayer> clipPlayer;  // on the game-over screen
  // After SaveRecordedClip: written (the path is in the log), or not (the reason is).
  engine::Event<> onClipSaved;
  engine::Event<> onClipNotSaved;

  void StartRecording();
  void StopRecording();
  void PlayRecordedClip();
  void PlayRecordedClip(engine::ClipPlayer* player);
  void SaveRecordedClip();

  // The clip of the latest stopped recording; none before the first.
  const engine::ClipRef& clip() const { return _clip; }
  // The latest clip any GifRecorder of this process kept (it outlives the arena's scene, for
  // the summary and --replay-gif); none before the first.
  static engine::ClipRef LatestClip();

 protected:
  void Wake() override;
  void Start() override;

 private:
  engine::ClipRef _clip;
};
