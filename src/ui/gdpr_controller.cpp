/*
 * Runs the consent dialog and records its outcome. Wake opens it only while no answer is stored,
 * whereas ShowDialog opens it on request after GetConsentDialog has prepared the analytics toggle.
 * Both paths end in OnDialogCompleted, which passes the advertising answer to the consent service.
 * The opt-out address is static, so every controller shares it and the next GetConsentDialog call
 * picks it up.
 */
#include "ui/gdpr_controller.h"

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

using engine::ConsentService;
using engine::ConsentStatus;

std::optional<std::string> GDPRController::VeltoAnalyticsOptOutURL;

void GDPRController::Wake() {
  engine::ConsentDialog& dialog = ConsentService::DefaultDialog();
  const ConsentStatus status = ConsentService::AdvertisingConsent();
  // Two separate reasons to stay quiet: an answer exists, or some dialog is already open. The log
  // line gives the status in both cases, so Unknown there means another dialog was showing.
  if (status != ConsentStatus::Unknown || ConsentService::IsAnyDialogShowing()) {
    engine::Log::Info(engine::Format("Not showing GDPR dialog: advertisingConsent status is {0}.",
                                     engine::ConsentStatusName(status)));
    return;
  }
  dialog.completed.Add(this, &GDPRController::OnDialogCompleted);
  dialog.Show(false);
}

engine::ConsentDialog& GDPRController::GetConsentDialog() {
  engine::ConsentDialog& dialog = ConsentService::DefaultDialog();
  engine::ConsentToggle* toggle = dialog.FindToggle(VeltoAnalyticsToggleId);
  // Both toggle ids are data fields, so an id set in scene data must match one in the dialog's
  // content, or this throws.
  if (!toggle)
    throw std::runtime_error(
        engine::Format("The consent dialog has no toggle {0}", VeltoAnalyticsToggleId));
  toggle->title = "Analytics*";
  // The player cannot switch this toggle; opting out goes through the address in its description.
  toggle->interactable = false;
  toggle->switchDescription = false;
  toggle->isOn = true;
  // An empty address counts as not received, which avoids a link that leads nowhere.
  if (!VeltoAnalyticsOptOutURL || VeltoAnalyticsOptOutURL->empty()) {
    toggle->descriptionOn = AnalyticsToggleUnavailDesc;
  } else {
    std::string text = AnalyticsToggleDesc;
    const std::string placeholder = VeltoAnalyticsOptOutURLPlaceholder;
    // The search resumes after the inserted address, so an address that itself contains the
    // placeholder is not expanded again and the loop ends. With a match at 10 and a 30-character
    // address, it resumes at 40.
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;
         at += VeltoAnalyticsOptOutURL->size())
      text.replace(at, placeholder.size(), *VeltoAnalyticsOptOutURL);
    toggle->descriptionOn = text;
  }
  return dialog;
}

void GDPRController::ShowDialog() {
  engine::ConsentDialog& dialog = GetConsentDialog();
  if (ConsentService::IsAnyDialogShowing()) return;
  // The advertising toggle shows the answer given before, so that confirming the dialog
  // unchanged keeps that answer instead of switching it to the toggle's default.
  const ConsentStatus status = ConsentService::AdvertisingConsent();
  // With an Unknown status the toggle keeps the state the dialog gave it.
  if (engine::ConsentToggle* ads = dialog.FindToggle(AdsToggleId);
      ads && status != ConsentStatus::Unknown)
    ads->isOn = status == ConsentStatus::Granted;
  dialog.completed.Add(this, &GDPRController::OnDialogCompleted);
  dialog.Show(false);
}

void GDPRController::OnDialogCompleted(engine::ConsentDialog&,
                                       const engine::ConsentResult& results) {
  // Without toggle results there is no answer to record, so the stored consent stays as it was.
  if (!results.toggles) return;
  for (const auto& [id, value] : *results.toggles) {
    engine::Log::Info(engine::Format("Toggle ID: {0}; Value: {1}", id, value));
    if (id == AdsToggleId) {
      if (value) {
        ConsentService::GrantAdvertisingConsent();
        engine::Log::Info("Enabled tailored ads");
      } else {
        ConsentService::RevokeAdvertisingConsent();
        engine::Log::Info("Disabled tailored ads");
      }
    } else if (id == VeltoAnalyticsToggleId) {
      // Always on: nothing to record.
    } else {
      // An unknown id is only logged, and the remaining toggles are still handled.
      engine::Log::Error(engine::Format(
          "Found unmanaged toggle in GDPR dialog content: {0} with value {1}", id, value));
    }
  }
}

void GDPRController::OnVeltoAnalyticsOptOutUrlReceived(const std::string& url) {
  VeltoAnalyticsOptOutURL = url;
  engine::Log::Info("Fetched Velto Analytics opt-out url: " + url);
}

// Leaves the stored address alone, so one received earlier stays in use.
void GDPRController::OnVeltoAnalyticsOptOutUrlFailed(const std::string& reason) {
  engine::Log::Error("Failed to receive Velto Data Privacy URL for Analytics Opt-out: " + reason);
}

WB_REGISTER_COMPONENT(GDPRController, "GDPRController") {
  t.WB_FIELD(AdsToggleId)
      .WB_FIELD(VeltoAnalyticsToggleId)
      .Op("ShowDialog", &GDPRController::ShowDialog);
}

}  // namespace Whirlboom
