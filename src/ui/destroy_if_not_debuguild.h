// Marks an object meant for development only: outside a debug build it is hidden from its
// wake on and then removed.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class DestroyIfNotDebuguild : public engine::Component {
 protected:
  void Wake() override;
};

}  // namespace Whirlboom
