// A link for buttons: the address is the argument of the button's bound call in scene data.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace _local::Scripts {

class URLOpener : public engine::Component {
 public:
  // Only https:// addresses open; anything else is refused with a warning naming it.
  void OpenURL(const std::string& url);
};

}  // namespace _local::Scripts
