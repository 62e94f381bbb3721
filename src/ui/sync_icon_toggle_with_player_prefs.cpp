/*
 * Ties a toggle to a stored integer in both directions. Start pushes the stored value into the
 * toggle, and the toggle's two events call SaveToPlayerPrefs, which reads the state back from the
 * toggle. If the listeners are attached by then, a load that flips the toggle is also saved at
 * once.
 */
#include "ui/sync_icon_toggle_with_player_prefs.h"

#include <stdexcept>

#include "platform/core/format.h"
#include "platform/data/reflect.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"

namespace _local::Scripts {

bool SyncIconToggleWithPlayerPrefs::IntToBool(int value) {
  if (value == 1) return true;
  if (value == 0) return false;
  // A stored 2 is reported rather than taken for on.
  throw std::invalid_argument(engine::Format("Value must be 0 or 1, received {0}", value));
}

void SyncIconToggleWithPlayerPrefs::CheckKey() const {
  using Whirlboom::Storage::PlayerPreferences;
  if (playerPrefName.empty())
    throw std::invalid_argument(
        engine::Format("'{0}' has no playerPrefName to store the toggle", object().Path()));
  // Saving under one of these keys would overwrite progress with 0 or 1. Load and save both check
  // first, so a wrong key throws before the setting is read or written.
  for (const char* taken :
       {PlayerPreferences::SelectedWeaponKey, PlayerPreferences::WeaponCrossbowUnlockedKey,
        PlayerPreferences::IntroPart1PlayedKey, PlayerPreferences::IntroFinishedKey,
        PlayerPreferences::GamesStartedSinceIntroFinishedKey})
    if (playerPrefName == taken)
      throw std::invalid_argument(engine::Format(
          "'{0}': the key {1} belongs to the player's progress", object().Path(), taken));
}

void SyncIconToggleWithPlayerPrefs::OnEnable() {
  if (lumenkit::ui::IconToggle* t = toggleToSync.get()) {
    t->onToggledOn.Add(this, &SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs);
    t->onToggledOff.Add(this, &SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs);
  }
}

void SyncIconToggleWithPlayerPrefs::OnDisable() {
  // A toggle that is gone by now leaves nothing to detach from.
  if (lumenkit::ui::IconToggle* t = toggleToSync.get()) {
    t->onToggledOn.Remove(this, &SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs);
    t->onToggledOff.Remove(this, &SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs);
  }
}

void SyncIconToggleWithPlayerPrefs::Start() {
  LoadFromPlayerPrefs();
}

void SyncIconToggleWithPlayerPrefs::LoadFromPlayerPrefs() {
  CheckKey();
  // The default goes through the same 0/1 form, so it always passes the check.
  const bool value = IntToBool(engine::Settings::GetInt(playerPrefName, BoolToInt(defaultValue)));
  if (lumenkit::ui::IconToggle* t = toggleToSync.get()) t->SetIsOn(value);
}

void SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs() {
  CheckKey();
  // Without a toggle there is no state to store, and the saved value stays as it was.
  if (lumenkit::ui::IconToggle* t = toggleToSync.get())
    engine::Settings::SetInt(playerPrefName, BoolToInt(t->IsOn()));
}

WB_REGISTER_COMPONENT(SyncIconToggleWithPlayerPrefs, "SyncIconToggleWithPlayerPrefs") {
  t.WB_FIELD(toggleToSync)
      .WB_FIELD(playerPrefName)
      .WB_FIELD(defaultValue)
      .Op("LoadFromPlayerPrefs", &SyncIconToggleWithPlayerPrefs::LoadFromPlayerPrefs)
      .Op("SaveToPlayerPrefs", &SyncIconToggleWithPlayerPrefs::SaveToPlayerPrefs);
}

}  // namespace _local::Scripts
