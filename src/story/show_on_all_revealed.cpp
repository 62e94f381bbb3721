/*
 * Links a text revealer to an object at wake: when the revealer raises allRevealed, the target is
 * activated.
 */
#include "story/show_on_all_revealed.h"

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "story/text_revealer.h"

namespace Whirlboom::CutScenes {

void ShowOnAllRevealed::Wake() {
  if (TextRevealer* r = revealer.get()) {
    r->allRevealed.Add(this, &ShowOnAllRevealed::Show);
  } else {
    engine::Log::Warning(
        engine::Format("ShowOnAllRevealed on '{0}' has no revealer to follow", object().Path()));
  }
}

// Activates only, so hiding the target again is left to other code. An unset target is ignored.
void ShowOnAllRevealed::Show() {
  if (engine::Object* o = target.get()) o->SetActive(true);
}

WB_REGISTER_COMPONENT(ShowOnAllRevealed, "ShowOnAllRevealed") {
  t.WB_FIELD(revealer).WB_FIELD(target).Op("Show", &ShowOnAllRevealed::Show);
}

}  // namespace Whirlboom::CutScenes
