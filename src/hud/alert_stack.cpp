/*
 * Clears a place for the next alert by counting the live alerts among its children, destroying the
 * oldest surplus and lifting the rest.
 */
#include "hud/alert_stack.h"

#include "hud/ui_alert.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"

namespace Whirlboom {
namespace {

// A destroyed alert can still be listed as a child, so it must neither count nor move.
bool ShowsAlert(const engine::Transform& t) {
  return !t.object().IsDestroyed() && t.object().GetComponent<_local::Scripts::UIAlert>();
}

}  // namespace

void AlertStack::MakeRoom() {
  int showing = 0;
  for (const engine::Transform* child : transform().Children())
    if (ShowsAlert(*child)) ++showing;
  // Children keep the order they were made in, so the first ones are the oldest.
  int toGo = showing - (depth > 0 ? depth - 1 : 0);
  for (engine::Transform* child : transform().Children()) {
    if (!ShowsAlert(*child)) continue;
    // With depth 2 and two alerts showing, toGo starts at 1: the first is destroyed, the second
    // moves up. At zero or less none is destroyed.
    if (toGo-- > 0) {
      engine::Destroy(&child->object());
      continue;
    }
    if (auto* rect = child->object().GetComponent<engine::UIRect>())
      rect->anchoredPosition.y += spacing;
    else
      child->SetLocalPosition(child->LocalPosition() + engine::Vec3{0, spacing, 0});
  }
}

WB_REGISTER_COMPONENT(AlertStack, "AlertStack") {
  t.WB_FIELD(spacing).Range(0, 2000).WB_FIELD(depth).Range(1, 16);
}

}  // namespace Whirlboom
