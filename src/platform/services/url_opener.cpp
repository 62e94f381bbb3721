/*
 * Passes a web address on only after IsAllowed accepts it, to the handler kept in one
 * function-local static that SetHandler swaps, or to SDL while that handler is empty.
 */
#include "platform/services/url_opener.h"

#include <SDL.h>

#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

UrlOpener::Handler& CurrentHandler() {
  static UrlOpener::Handler handler;
  return handler;
}

bool OpenWithSystem(std::string_view url) {
  // SDL wants a null-terminated string, which a string_view does not promise, so the address is
  // copied first.
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    Log::Warning(Format("Cannot open {0}: {1}", text, SDL_GetError()));
    return false;
  }
  return true;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  const std::string_view rest = url.substr(kScheme.size());
  return !rest.empty() && rest.front() != '/';
}

bool UrlOpener::Open(std::string_view url) {
  if (!IsAllowed(url)) {
    Log::Warning(Format("Refusing to open {0}: only https:// addresses are opened", url));
    return false;
  }
  if (const Handler& h = CurrentHandler()) return h(url);
  return OpenWithSystem(url);
}

UrlOpener::Handler UrlOpener::SetHandler(Handler handler) {
  Handler previous = std::move(CurrentHandler());
  CurrentHandler() = std::move(handler);
  return previous;
}

}  // namespace engine
