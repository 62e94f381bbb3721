// Something a click can press: UI buttons, and scripted "click <path>" input lines.
#pragma once

namespace engine {

class Clickable {
 public:
  virtual ~Clickable() = default;
  virtual void Click() = 0;
};

}  // namespace engine
