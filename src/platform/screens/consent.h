// The privacy-consent service: one modal consent dialog for the whole process, drawn with the
// UI widgets, and the player's answer about tailored advertising, kept across launches.
//
// Rules:
// - the default dialog's content (title, text, toggles, buttons) comes from the service's
//   settings file, assets/services/consent_dialog.json; changes made to it in code stay on it
//   for the rest of the process (also the toggles the player flipped);
// - showing builds the dialog's objects in the current world from the templates
//   ConsentDialog, ConsentToggleRow and ConsentDialogButton, on a canvas of its own that
//   survives scene loads and takes every press (nothing behind it can be touched);
// - the view follows the dialog's data every frame, so a change in code shows at once;
// - a button completes the dialog: it is hidden first, then `completed` is raised with the
//   button's id and every toggle's final state in the dialog's order. A dismissible dialog
//   also has a close control, which completes it without a toggle map;
// - a link in the dialog's texts opens through UrlOpener (https only);
// - the advertising consent status lives in the stored settings under
//   kAdvertisingConsentKey: 1 granted, 0 revoked, absent (or damaged) unknown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/handle.h"

namespace engine {

class Object;

enum class ConsentStatus { Unknown, Granted, Revoked };
// "Unknown", "Granted" or "Revoked".
const char* ConsentStatusName(ConsentStatus status);

struct ConsentToggle {
  std::string id;
  std::string title;
  std::string descriptionOn;   // shown while on, and always when the description does not switch
  std::string descriptionOff;  // shown while off
  bool isOn = false;
  bool interactable = true;  // false: the player cannot change it
  bool switchDescription = true;
};

struct ConsentButton {
  std::string id;
  std::string label;
};

struct ConsentResult {
  std::string buttonId;
  // Toggle id -> final state, in the dialog's order; absent when the dialog was dismissed.
  std::optional<std::vector<std::pair<std::string, bool>>> toggles;
};

class ConsentDialog {
 public:
  ConsentDialog();
  ~ConsentDialog();
  ConsentDialog(const ConsentDialog&) = delete;
  ConsentDialog& operator=(const ConsentDialog&) = delete;

  std::string title;
  std::string text;
  std::vector<ConsentToggle> toggles;
  std::vector<ConsentButton> buttons;

  // The dialog and its result, raised after the dialog was hidden.
  Event<ConsentDialog&, const ConsentResult&> completed;

  // Null when no toggle has that id. Valid until toggles change size.
  ConsentToggle* FindToggle(std::string_view id);
  bool IsShowing() const;
  // Shows the dialog in the current world (does nothing while it shows). Throws DataError when
  // its templates are missing or broken.
  void Show(bool dismissible);
  // Finishes the dialog as if the button with that id was pressed.
  void Complete(std::string_view buttonId);
  // Finishes it as the close control does: no toggle map.
  void Dismiss();
  // Flips a toggle as the player's tap does (nothing when it is not interactable).
  void Flip(std::string_view toggleId);
  // The view's root object while showing, else null. Do not keep it.
  Object* View() const;

 private:
  void Finish(std::string_view buttonId, bool withToggles);
  void Hide();
  Ref<Object> view_;
};

class ConsentService {
 public:
  static constexpr const char* kAdvertisingConsentKey = "Consent_Advertising";

  // The process's default dialog, loaded from the settings file at first use. Throws
  // DataError naming the file when it is missing or has bad data.
  static ConsentDialog& DefaultDialog();
  // Reads the settings file again into the default dialog, hiding it and dropping its
  // listeners (tests).
  static void ReloadDefaultDialog();
  static bool IsAnyDialogShowing();

  static ConsentStatus AdvertisingConsent();
  static void GrantAdvertisingConsent();
  static void RevokeAdvertisingConsent();
  // Forgets the answer: the status reads "Unknown" again.
  static void DeleteAdvertisingConsent();
};

}  // namespace engine
