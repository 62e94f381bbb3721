// Beside an alert placement: alerts shown together stack instead of covering one another. The
// newest takes the template's own place under the placement, the ones still showing move up by
// `spacing` (reference units), and with `depth` alerts showing the oldest gives way.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class AlertStack : public engine::Component {
 public:
  float spacing = 80;
  int depth = 2;

  // Called before a new alert is made under this object.
  void MakeRoom();
};

}  // namespace Whirlboom
