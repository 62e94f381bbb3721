#include "run/gif_recorder.h"

#include <string>

#include "platform/core/log.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"
#include "platform/services/clip_player.h"
#include "platform/services/gif_writer.h"
#include "platform/services/screen_recorder.h"
#include "platform/services/services_runtime.h"
#include "run/level_controller.h"

namespace {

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

void GifRecorder::Start() {
  StartRecording();
  if (Whirlboom::LevelController* level = levelController.get()) {
    level->OnPlayerDeath.Add(this, &GifRecorder::StopRecording);
    level->OnPlayerRessurection.Add(this, &GifRecorder::StartRecording);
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
  if (_clip) Latest() = _clip;
}

void GifRecorder::PlayRecordedClip() {
  PlayRecordedClip(clipPlayer.get());
}

void GifRecorder::PlayRecordedClip(engine::ClipPlayer* player) {
  if (player) player->Play(_clip, 0, true);
}

void GifRecorder::SaveRecordedClip() {
  std::string error;
  if (!_clip || _clip->FrameCount() == 0) {
    error = "there is no recorded replay";
  } else {
    std::string path = engine::NewSavedClipPath(&error);
    if (!path.empty() && engine::WriteGif(*_clip, path, &error)) {
      engine::Log::Info("Saved the replay as " + path);
      onClipSaved.Raise();
      return;
    }
  }
  engine::Log::Error("The replay was not saved: " + error);
  onClipNotSaved.Raise();
}

WB_REGISTER_COMPONENT(GifRecorder, "GifRecorder") {
  t.WB_FIELD(recorder)
      .WB_FIELD(levelController)
      .WB_FIELD(clipPlayer)
      .WB_FIELD(onClipSaved)
      .WB_FIELD(onClipNotSaved)
      .Op("StartRecording", &GifRecorder::StartRecording)
      .Op("StopRecording", &GifRecorder::StopRecording)
      .Op("PlayRecordedClip", static_cast<void (GifRecorder::*)()>(&GifRecorder::PlayRecordedClip))
      .Op("SaveRecordedClip", &GifRecorder::SaveRecordedClip);
}
