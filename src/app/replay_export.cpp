/*
 * Registers an exit callback that fetches the latest death's clip and writes it to the path in the
 * run's options.
 */
#include "app/replay_export.h"

#include "platform/core/log.h"
#include "platform/services/gif_writer.h"
#include "run/gif_recorder.h"

namespace app {

void InstallReplayExport(engine::Runtime& runtime) {
  runtime.onExit.push_back([](engine::Runtime& rt) {
    const std::string& path = rt.options().replayGifFile;
    const engine::ClipRef clip = GifRecorder::LatestClip();
    std::string error;
    // The null test must come first, as the later branches read the clip. Each failing branch
    // leaves its reason in error.
    if (!clip) {
      error = "no death was recorded in this run";
    } else if (clip->FrameCount() == 0) {
      error = "the recorder took no pictures";
    } else if (engine::WriteGif(*clip, path, &error)) {
      engine::Log::Info(
          engine::Format("Replay of {0} frames written to {1}", clip->FrameCount(), path));
      // Success leaves here; every other branch falls through to the shared error log and the
      // failed run.
      return;
    }
    engine::Log::Error(engine::Format("The replay was not written to {0}: {1}", path, error));
    rt.FailRun();
  });
}

}  // namespace app
