// Opens web addresses in the player's browser. Only https:// addresses are opened, and never
// through a shell; anything else is refused with a warning that names it.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

class UrlOpener {
 public:
  // True when the address was handed to the system (or to the installed handler).
  static bool Open(std::string_view url);
  // An https:// address with a host and no spaces or control characters.
  static bool IsAllowed(std::string_view url);
  // Replaces how allowed addresses are opened (tests, headless runs, the browser page); an empty
  // handler restores the system's. Returns the previous handler.
  using Handler = std::function<bool(std::string_view url)>;
  static Handler SetHandler(Handler handler);
};

}  // namespace engine
