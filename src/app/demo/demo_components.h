// Small behaviours for the engine's demo scene.
#pragma once

#include "platform/core/component.h"

namespace demo {

// Logs what the primary pointer does.
class PointerLogger : public engine::Component {
 protected:
  void Update() override;
};

// Turns its object about z at a constant rate.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

 protected:
  void Update() override;
};

// Logs a heartbeat through a repeating delayed call and a waiting routine.
class Heartbeat : public engine::Component {
 public:
  float intervalSeconds = 1;
  void Beat();

 protected:
  void Start() override;

 private:
  engine::Routine Greet();
  int beats_ = 0;
};

}  // namespace demo
