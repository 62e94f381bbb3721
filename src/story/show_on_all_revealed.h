// Shows an object (the dialogue's continue prompt) each time a text revealer has revealed
// all of its text.
#pragma once

#include "platform/core/component.h"

class TextRevealer;

namespace Whirlboom::CutScenes {

class ShowOnAllRevealed : public engine::Component {
 public:
  engine::Ref<TextRevealer> revealer;
  engine::Ref<engine::Object> target;

  void Show();

 protected:
  void Wake() override;
};

}  // namespace Whirlboom::CutScenes
