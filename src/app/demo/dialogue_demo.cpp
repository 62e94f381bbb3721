/*
 * Plays a few lines of dialogue, then opens the tip screen with time stopped, and logs the state
 * found once it closes. Each step is started by the event of the one before, and each handler
 * unsubscribes itself first, so it runs once.
 */
#include "app/demo/dialogue_demo.h"

#include "combat/player_controller.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "story/cut_scene_dialogue.h"
#include "story/tip_screen.h"

namespace demo {

void DialogueDemo::Start() {
  Whirlboom::CutScenes::CutSceneDialogue* d = dialogue.get();
  if (!d || lines.empty()) {
    engine::Log::Warning(
        engine::Format("DialogueDemo on '{0}' needs a dialogue and some lines", object().Path()));
    return;
  }
  // Subscribed before the lines start, so the finish cannot be missed.
  d->onDialogsFinished.Add(this, &DialogueDemo::OnDialogsFinished);
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  d->sayLines(views, false, false, false, false);
}

void DialogueDemo::OnDialogsFinished() {
  if (auto* d = dialogue.get()) d->onDialogsFinished.Remove(this, &DialogueDemo::OnDialogsFinished);
  engine::Log::Info("Dialogue finished");
  if (auto* tip = tipScreen.get()) {
    tip->onClosed.Add(this, &DialogueDemo::OnTipClosed);
    // Time stops before the tip becomes active, so the scale logged in OnTipClosed shows what
    // closing it did.
    engine::Time::SetTimeScale(0);
    tip->object().SetActive(true);
  }
}

void DialogueDemo::OnTipClosed() {
  auto* tip = tipScreen.get();
  if (!tip) return;
  tip->onClosed.Remove(this, &DialogueDemo::OnTipClosed);
  const PlayerController* controls = tip->playerController.get();
  engine::Log::Info(engine::Format("Tip closed, time scale {0}, controls {1}",
                                   engine::Time::TimeScale(), controls && controls->Enabled()));
}

WB_REGISTER_COMPONENT(DialogueDemo, "DialogueDemo") {
  t.WB_FIELD(dialogue).WB_FIELD(lines).WB_FIELD(tipScreen);
}

}  // namespace demo
