/*
 * Builds a runtime from the options, attaches what they ask for and hands it to the main loop. The
 * bot and the recorder need the world, so they are added from onStarted callbacks, and the
 * recorder's callback adds an exit step that finishes the recording.
 */
#include "app/app.h"

#include "app/bot.h"
#include "app/replay_export.h"
#include "app/summary.h"
#include "platform/backend/backend.h"
#include "platform/core/log.h"
#include "platform/input/input_script.h"

namespace app {

bool InstallGame(engine::Runtime& runtime) {
  // First, so that the window's input polls before anything else reads the pointer.
  if (!engine::InstallBackend(runtime)) return false;
  if (runtime.options().summary) InstallSummary(runtime);
  if (runtime.options().bot)
    runtime.onStarted.push_back([](engine::Runtime& rt) {
      // With no seed given the bot gets 0, so its own random draws repeat between runs.
      rt.world().AddService(std::make_unique<Bot>(rt.options().runs, rt.options().botSkill,
                                                  rt.options().seed.value_or(0)));
    });
  // After the bot, so that it records what the bot did too.
  if (!runtime.options().recordInputFile.empty())
    runtime.onStarted.push_back([](engine::Runtime& rt) {
      auto recorder = std::make_unique<engine::InputRecorder>(rt.options().recordInputFile);
      if (!recorder->Ok()) rt.FailRun();
      // Taken before the move empties recorder; the world owns the object afterwards, so the exit
      // step must run while that service still lives.
      engine::InputRecorder* kept = recorder.get();
      rt.world().AddService(std::move(recorder));
      rt.onExit.push_back([kept](engine::Runtime& rt) {
        std::string error;
        if (kept->Finish(&error)) return;
        engine::Log::Error("The recorded input was not written: " + error);
        rt.FailRun();
      });
    });
  if (!runtime.options().replayGifFile.empty()) InstallReplayExport(runtime);
  return true;
}

int RunGame(engine::RunOptions options) {
  auto runtime = std::make_unique<engine::Runtime>(std::move(options));
  if (!InstallGame(*runtime)) return 1;
  return engine::RunMainLoop(std::move(runtime));
}

}  // namespace app
