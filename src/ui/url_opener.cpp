/*
 * Passes the address on unchanged to the application service; whether it opens is decided there,
 * not here.
 */
#include "ui/url_opener.h"

#include "platform/data/reflect.h"
#include "platform/services/application.h"

namespace _local::Scripts {

void URLOpener::OpenURL(const std::string& url) {
  engine::Application::OpenURL(url);
}

WB_REGISTER_COMPONENT(URLOpener, "URLOpener") {
  t.Op("OpenURL", &URLOpener::OpenURL);
}

}  // namespace _local::Scripts
