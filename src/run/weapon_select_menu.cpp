/*
 * Pages through the weapon descriptions with one page active at a time. Opening, next and previous
 * all go through SelectWeaponWithIndex, which shows the page, stores the choice if it is unlocked
 * and records the index that the next step starts from.
 */
#include "run/weapon_select_menu.h"

#include <stdexcept>

#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"

namespace _local::Scripts::UI {

using Whirlboom::Storage::PlayerPreferences;

void WeaponSelectMenu::OnEnable() {
  const auto selected = PlayerPreferences::SelectedWeapon();
  for (std::size_t i = 0; i < weaponDescriptions.size(); ++i) {
    const WeaponDescriptionUIElement* page = weaponDescriptions[i].get();
    if (page && page->weaponType == selected) {
      SelectWeaponWithIndex(static_cast<int>(i));
      return;
    }
  }
  throw std::runtime_error(engine::Format("Cannot find weapon {0}", engine::EnumName(selected)));
}

void WeaponSelectMenu::SelectWeaponWithIndex(int index) {
  const int count = static_cast<int>(weaponDescriptions.size());
  // The check comes before any page is touched, so a bad index leaves the shown page and
  // _currentIndex as they were.
  if (index < 0 || index >= count)
    throw std::out_of_range(
        engine::Format("'{0}' has no weapon page {1} (it has {2})", object().Path(), index, count));
  for (const auto& page : weaponDescriptions)
    if (page) page->object().SetActive(false);
  WeaponDescriptionUIElement* page = weaponDescriptions[static_cast<std::size_t>(index)].get();
  if (page) {
    page->object().SetActive(true);
    // A locked page still becomes the current one for paging, but the stored choice stays with the
    // last unlocked weapon shown.
    if (page->unlocked()) PlayerPreferences::SetSelectedWeapon(page->weaponType);
  }
  _currentIndex = index;
}

// Wraps at the end: with 3 pages, index 2 is followed by 0. An empty list returns early, since
// index 0 would make SelectWeaponWithIndex throw.
void WeaponSelectMenu::SelectNextWeapon() {
  const int count = static_cast<int>(weaponDescriptions.size());
  if (count == 0) return;
  SelectWeaponWithIndex(_currentIndex + 1 >= count ? 0 : _currentIndex + 1);
}

void WeaponSelectMenu::SelectPreviousWeapon() {
  const int count = static_cast<int>(weaponDescriptions.size());
  if (count == 0) return;
  SelectWeaponWithIndex(_currentIndex - 1 < 0 ? count - 1 : _currentIndex - 1);
}

WB_REGISTER_COMPONENT(WeaponSelectMenu, "WeaponSelectMenu") {
  t.WB_FIELD(weaponDescriptions)
      .Op("SelectNextWeapon", &WeaponSelectMenu::SelectNextWeapon)
      .Op("SelectPreviousWeapon", &WeaponSelectMenu::SelectPreviousWeapon)
      .Op("SelectWeaponWithIndex", &WeaponSelectMenu::SelectWeaponWithIndex);
}

}  // namespace _local::Scripts::UI
