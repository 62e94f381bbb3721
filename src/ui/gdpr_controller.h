// Asks for privacy consent through the consent service's dialog: at wake while the player has
// not answered, and again whenever a menu button asks. The answer about tailored advertising
// is recorded with the service, which keeps it across launches.
#pragma once

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/screens/consent.h"

namespace Whirlboom {

class GDPRController : public engine::Component {
 public:
  std::string AdsToggleId = "toggle_advertising";
  std::string VeltoAnalyticsToggleId = "toggle_velto_analytics";

  // The analytics service's opt-out address, once known (unset until then).
  static std::optional<std::string> VeltoAnalyticsOptOutURL;
  static constexpr const char* VeltoAnalyticsOptOutURLPlaceholder = "VELTO_ANALYTICS_URL";
  static constexpr const char* AnalyticsToggleDesc =
      "We use Velto Analytics service to collect certain analytical information necessary for "
      "us to improve this app. You can opt-out of this use by visiting <a "
      "href=\"VELTO_ANALYTICS_URL\">this link</a>.";
  static constexpr const char* AnalyticsToggleUnavailDesc =
      "We use Velto Analytics service to collect certain analytical information necessary for "
      "us to improve this app. You can opt-out of this use by visiting an opt-out URL, which "
      "unfortunately <b>can't be fetched now</b>. But you can opt-out later in the \"Privacy\" "
      "section in the options menu.";

  // Shows the dialog, customised, whatever the player answered before; its advertising toggle
  // starts from that answer.
  void ShowDialog();
  // The default dialog with its analytics toggle made fixed, on, and described.
  engine::ConsentDialog& GetConsentDialog();
  void OnDialogCompleted(engine::ConsentDialog& dialog, const engine::ConsentResult& results);

  static void FetchVeltoOptOutUrl() {}
  static void OnVeltoAnalyticsOptOutUrlReceived(const std::string& url);
  static void OnVeltoAnalyticsOptOutUrlFailed(const std::string& reason);

 protected:
  void Wake() override;
};

}  // namespace Whirlboom
