// The weapon panel: pages through the weapon kinds. Showing an unlocked kind makes it the
// stored choice at once; a locked kind is shown but not chosen. Each opening starts from the
// stored choice.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "run/weapon_description_ui_element.h"

namespace _local::Scripts::UI {

class WeaponSelectMenu : public engine::Component {
 public:
  std::vector<engine::Ref<WeaponDescriptionUIElement>> weaponDescriptions;  // in paging order

  void SelectNextWeapon();
  void SelectPreviousWeapon();
  // Throws when no page has that index.
  void SelectWeaponWithIndex(int index);
  int currentIndex() const { return _currentIndex; }

 protected:
  void OnEnable() override;

 private:
  int _currentIndex = 0;
};

}  // namespace _local::Scripts::UI
