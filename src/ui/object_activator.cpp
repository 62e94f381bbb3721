/*
 * Makes an object's active state callable from scene data; Show and Hide both end in SetActive on
 * the component's own object.
 */
#include "ui/object_activator.h"

#include "platform/data/reflect.h"

namespace Whirlboom::Scripts::UI {

void ObjectActivator::SetActive(bool active) {
  object().SetActive(active);
}

WB_REGISTER_COMPONENT(ObjectActivator, "ObjectActivator") {
  t.Op("SetActive", &ObjectActivator::SetActive)
      .Op("Show", &ObjectActivator::Show)
      .Op("Hide", &ObjectActivator::Hide);
}

}  // namespace Whirlboom::Scripts::UI
