// Starts the services runtime when its scene wakes (the runtime ignores a second start).
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class ServicesInitializer : public engine::Component {
 protected:
  void Wake() override;
};

}  // namespace Whirlboom
