// Runs the calls bound to it in scene data once, when its object starts: scene data's way to
// set things going when a scene loads ("onStart": [ { "target": ..., "call": ... } ]).
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace Whirlboom::Scripts::UI {

class CallOnStart : public engine::Component {
 public:
  // Raised once at start; the calls bound in data run in order, and one that fails is logged
  // and ends the list.
  engine::Event<> onStart;

 protected:
  void Start() override;
};

}  // namespace Whirlboom::Scripts::UI
