// Keeps an icon toggle in step with a stored 0/1 setting: loads it at start (which raises the
// toggle's event when the stored state differs, so the controlled setting follows) and stores
// every change. It may live on an object that stays active while the toggle's panel is hidden,
// so the stored state applies at launch.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "ui/icon_toggle.h"

namespace _local::Scripts {

class SyncIconToggleWithPlayerPrefs : public engine::Component {
 public:
  engine::Ref<lumenkit::ui::IconToggle> toggleToSync;
  std::string playerPrefName;  // the stored key; must not be one of the player's progress keys
  bool defaultValue = false;

  void LoadFromPlayerPrefs();
  void SaveToPlayerPrefs();

  static int BoolToInt(bool value) { return value ? 1 : 0; }
  // 1 -> true, 0 -> false; anything else throws "Value must be 0 or 1, received N".
  static bool IntToBool(int value);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  // Throws when the key is empty or taken by the player's progress.
  void CheckKey() const;
};

}  // namespace _local::Scripts
