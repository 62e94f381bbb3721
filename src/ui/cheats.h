// Development shortcuts for buttons shown only in a debug build.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class Cheats : public engine::Component {
 public:
  void UnlockCrossbow();
  void LockCrossbow();
  // Forgets the player's consent answer, so the consent dialog shows at its next chance.
  void ResetPrivacyConsent();
};

}  // namespace Whirlboom
