/*
 * Carries a replay clip from the recording to a saved file. Stopping stores the clip in this
 * recorder and in a slot shared by the whole process; playing and saving use this recorder's own
 * copy. Saving writes a GIF, hands the file over and waits for an answer that may arrive much
 * later. A save that fails or reaches the player ends in Report, which logs it, sets a text and
 * raises one of two events.
 */
#include "run/gif_recorder.h"

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"
#include "platform/services/clip_player.h"
#include "platform/services/file_hand_over.h"
#include "platform/services/gif_writer.h"
#include "platform/services/screen_recorder.h"
#include "platform/services/services_runtime.h"
#include "platform/ui/ui.h"
#include "run/level_controller.h"

namespace {

// The static is built on first use and lives as long as the process, so the clip it refers to
// stays alive after its recorder is destroyed.
engine::ClipRef& Latest() {
  static engine::ClipRef clip;
  return clip;
}

}  // namespace

engine::ClipRef GifRecorder::LatestClip() {
  return Latest();
}

void GifRecorder::Wake() {
  engine::ServicesRuntime::Initialize();
}

// Without a level controller the recording still starts, but stopping and playing are then left to
// whoever calls the operations registered below.
void GifRecorder::Start() {
  StartRecording();
  if (Whirlboom::LevelController* level = levelController.get()) {
    // The level raises OnPlayerDeath before OnGameOver, so StopRecording has set _clip by the time
    // it is played.
    level->OnPlayerDeath.Add(this, &GifRecorder::StopRecording);
    level->OnPlayerRessurection.Add(this, &GifRecorder::StartRecording);
    // The cast picks the overload without parameters; the bare name would be ambiguous.
    level->OnGameOver.Add(this,
                          static_cast<void (GifRecorder::*)()>(&GifRecorder::PlayRecordedClip));
  }
}

void GifRecorder::StartRecording() {
  if (engine::ScreenRecorder* r = recorder.get()) r->StartRecording();
}

void GifRecorder::StopRecording() {
  engine::ScreenRecorder* r = recorder.get();
  if (!r) return;
  _clip = r->StopRecording();
  // A stop that yields no clip empties _clip but leaves the shared one as it was.
  if (_clip) Latest() = _clip;
}

void GifRecorder::PlayRecordedClip() {
  PlayRecordedClip(clipPlayer.get());
}

void GifRecorder::PlayRecordedClip(engine::ClipPlayer* player) {
  if (player) player->Play(_clip, 0, true);
}

void GifRecorder::SaveRecordedClip() {
  if (_handingOver) return;  // the share sheet of the last tap is still open
  std::string error;
  if (!_clip || _clip->FrameCount() == 0) {
    error = "there is no recorded replay";
  } else {
    std::string path = engine::NewSavedClipPath(&error);
    // Both calls get the same error string, so whichever one stops the save supplies the reason
    // logged at the end.
    if (!path.empty() && engine::WriteGif(*_clip, path, &error)) {
      // Set before the call, so that an answer given during HandOver can clear it. Set afterwards,
      // it would stay true and block every later save.
      _handingOver = true;
      // The answer may come frames later, when the game-over screen is gone with its scene.
      engine::FileHandOver::HandOver(
          path, "image/gif", [self = engine::Ref<GifRecorder>(this), path](const auto& outcome) {
            if (GifRecorder* g = self.get()) g->ClipHandedOver(path, outcome);
          });
      return;
    }
  }
  Report(false, "The GIF could not be saved", "The replay was not saved: " + error);
}

void GifRecorder::ClipHandedOver(const std::string& path, const engine::HandOverOutcome& outcome) {
  // Cleared before the outcome is looked at, so that no case can leave later saves blocked.
  _handingOver = false;
  const std::string name = std::filesystem::path(path).filename().string();
  switch (outcome.result) {
    case engine::HandOverResult::kKept:
      Report(true, "Saved to your pictures", "Saved the replay as " + path);
      break;
    case engine::HandOverResult::kShared:
      Report(true, "Shared", "Shared the replay as " + name);
      break;
    case engine::HandOverResult::kDownloaded:
      Report(true, "Downloaded", "Downloaded the replay as " + name);
      break;
    case engine::HandOverResult::kCancelled:
      engine::Log::Info("Sharing the replay was cancelled");
      break;
    case engine::HandOverResult::kFailed:
      Report(false, "Not saved: " + outcome.detail, "The replay was not saved: " + outcome.detail);
      break;
  }
}

// The text is set before the event is raised, so listeners that show it find the new words in
// place.
void GifRecorder::Report(bool saved, const std::string& shown, const std::string& logged) {
  if (saved) {
    engine::Log::Info(logged);
    if (engine::Text* t = savedText.get()) t->text = shown;
    onClipSaved.Raise();
  } else {
    engine::Log::Error(logged);
    if (engine::Text* t = notSavedText.get()) t->text = shown;
    onClipNotSaved.Raise();
  }
}

WB_REGISTER_COMPONENT(GifRecorder, "GifRecorder") {
  t.WB_FIELD(recorder)
      .WB_FIELD(levelController)
      .WB_FIELD(clipPlayer)
      .WB_FIELD(savedText)
      .WB_FIELD(notSavedText)
      .WB_FIELD(onClipSaved)
      .WB_FIELD(onClipNotSaved)
      .Op("StartRecording", &GifRecorder::StartRecording)
      .Op("StopRecording", &GifRecorder::StopRecording)
      .Op("PlayRecordedClip", static_cast<void (GifRecorder::*)()>(&GifRecorder::PlayRecordedClip))
      .Op("SaveRecordedClip", &GifRecorder::SaveRecordedClip);
}
