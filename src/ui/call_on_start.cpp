/*
 * Forwards the component's Start callback to onStart, the event that scene data fills in.
 */
#include "ui/call_on_start.h"

#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Scripts::UI {

void CallOnStart::Start() {
  onStart.Raise();
}

WB_REGISTER_COMPONENT(CallOnStart, "CallOnStart") {
  t.WB_FIELD(onStart);
}

}  // namespace Whirlboom::Scripts::UI
