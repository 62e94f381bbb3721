/*
 * Runs two timers from one starting moment on the real clock. The first turns the recording into a
 * replay: the recorder gives up its clip, which is saved if asked and then handed to the player on
 * the replay screen. The second asks for a rating. Each fires once, guarded by its own flag.
 */
#include "app/demo/services_demo.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/screens/rating_prompt.h"
#include "platform/services/clip_player.h"
#include "platform/services/gif_writer.h"
#include "platform/services/screen_recorder.h"

namespace demo {

using namespace engine;

void ServicesDemo::Start() {
  startedAt_ = Time::RealtimeSinceStartup();
  if (ScreenRecorder* r = recorder.get()) r->StartRecording();
  if (Object* screen = replayScreen.get()) screen->SetActive(false);
}

void ServicesDemo::Update() {
  const double elapsed = Time::RealtimeSinceStartup() - startedAt_;
  if (!replaying_ && elapsed + kTimeEpsilon >= recordSeconds) {
    replaying_ = true;
    // Without a recorder the clip is null: logging and saving are skipped, but the replay screen
    // still opens and Play gets the null clip.
    ClipRef clip = recorder ? recorder->StopRecording() : nullptr;
    if (clip)
      Log::Info(Format("Recorded a clip of {0} frames ({1} x {2})", clip->FrameCount(),
                       clip->Width(), clip->Height()));
    if (clip && saveGif) {
      std::string error;
      std::string path = NewSavedClipPath(&error);
      if (!path.empty() && WriteGif(*clip, path, &error))
        Log::Info("Saved the clip as " + path);
      else
        Log::Error("The clip was not saved: " + error);
    }
    if (Object* screen = replayScreen.get()) screen->SetActive(true);
    if (ClipPlayer* p = player.get()) p->Play(clip, startDelay, loop);
  }
  // Does not wait for the replay: with ratingAfterSeconds 1 and recordSeconds 2 the request comes
  // first.
  if (!asked_ && ratingAfterSeconds >= 0 && elapsed + kTimeEpsilon >= ratingAfterSeconds) {
    asked_ = true;
    RatingPrompt::RequestRating();
  }
}

WB_REGISTER_COMPONENT(ServicesDemo, "ServicesDemo") {
  t.WB_FIELD(recorder)
      .WB_FIELD(player)
      .WB_FIELD(replayScreen)
      .WB_FIELD(recordSeconds)
      .WB_FIELD(startDelay)
      .WB_FIELD(loop)
      .WB_FIELD(saveGif)
      .WB_FIELD(ratingAfterSeconds);
}

}  // namespace demo
