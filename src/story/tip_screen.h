// A full-screen tip shown over a frozen game (the intro's "how to shoot"). A tap closes it:
// it hides itself, gives the player the controls and lets time run again. Taps in its first
// moments are ignored, so a hurried tap meant for the dialogue before it cannot close it
// unread; its close prompt fades in once a tap counts. (A press that began before the tip
// showed cannot close it either: a button only takes the press that began on it.)
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

class PlayerController;

namespace Whirlboom::CutScenes {

class TipScreen : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  // Unscaled seconds before a tap may close it (the game is paused while it shows).
  float minimumShowSeconds = 0.8f;
  // Shown once a tap may close the tip ("Tap to continue"); its animator, if any, plays
  // "Appear" from the start each time.
  engine::Ref<engine::Object> closeHint;
  engine::Event<> onClosed;

  // Hides the tip, enables the player controller and sets the time scale to 1; does
  // nothing before minimumShowSeconds have passed or while the tip is hidden.
  void Close();
  bool CanClose() const;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float _shownSeconds = 0;
};

}  // namespace Whirlboom::CutScenes
