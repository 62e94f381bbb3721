// The replay of the run's last seconds: the arena is recorded from its start, a death stops
// the recording and keeps the clip, an extra life starts a new one, and the game over plays
// the clip of the last death in a loop on the game-over screen. The clip can be saved as a
// GIF (the game-over screen's button) into the saved clips' folder; in a browser the page then
// hands it to the player (share sheet or download), and only what reached them counts as saved.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/services/animated_clip.h"

namespace engine {
class ClipPlayer;
class ScreenRecorder;
class Text;
struct HandOverOutcome;
}  // namespace engine

namespace Whirlboom {
class LevelController;
}

class GifRecorder : public engine::Component {
 public:
  engine::Ref<engine::ScreenRecorder> recorder;
  engine::Ref<Whirlboom::LevelController> levelController;
  engine::Ref<engine::ClipPlayer> clipPlayer;  // on the game-over screen
  // What the screen says after SaveRecordedClip: where the clip went ("Saved to your
  // pictures", "Shared", "Downloaded"), or why it did not.
  engine::Ref<engine::Text> savedText;
  engine::Ref<engine::Text> notSavedText;
  // After SaveRecordedClip: it reached the player (the path is in the log), or not (the reason
  // is). A share sheet closed without choosing raises neither, and the button may be used again.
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
  void ClipHandedOver(const std::string& path, const engine::HandOverOutcome& outcome);
  void Report(bool saved, const std::string& shown, const std::string& logged);

  engine::ClipRef _clip;
  bool _handingOver = false;
};
