// The demo player: it plays through the same pointer a person has. It holds the pointer to slow
// time when goblins come close, and lets go when the hero's spin lines his weapon up with a goblin,
// or, in a crowd, when the recoil would carry him out of it; with nothing to shoot it drifts
// towards power-ups and away from walls. Through the intro it reads each line and taps the
// continue arrow, and closes the tip screen like a player would. Deterministic: a seeded run
// repeats exactly.
#pragma once

#include "platform/core/world.h"

namespace app {

class Bot : public engine::Service {
 public:
  void PollInput() override;

 private:
  // Taps the intro's dialogue and tip screen on once they have been on screen for a moment;
  // true when it tapped this frame.
  bool TapThroughStory(engine::World& world);

  bool holding_ = false;
  bool tapping_ = false;       // a press made this frame, to be let go next frame
  double lastRelease_ = -1e9;  // scaled time of the latest release
  double promptSeenAt_ = -1;   // real time the continue arrow appeared, -1 while hidden
  double tipSeenAt_ = -1;      // real time the tip screen appeared (or was last tapped)
};

}  // namespace app
