#include "combat/fallen_body.h"

#include "combat/living_being.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

namespace {

void CollectRenderers(engine::Transform& t, std::vector<engine::SpriteRenderer*>& out) {
  for (engine::SpriteRenderer* r : t.object().GetComponents<engine::SpriteRenderer>())
    out.push_back(r);
  for (engine::Transform* child : t.Children()) CollectRenderers(*child, out);
}

}  // namespace

void FallenBody::Start() {
  if (auto* lb = GetComponent<LivingBeing>()) {
    lb->onDeath.Add(this, &FallenBody::OnDeath);
    lb->onRevived.Add(this, &FallenBody::OnRevived);
  }
}

void FallenBody::OnDeath(LivingBeing*) {
  if (!_standing.empty()) return;  // already lying
  std::vector<engine::SpriteRenderer*> renderers;
  CollectRenderers(transform(), renderers);
  for (engine::SpriteRenderer* r : renderers) {
    _standing.push_back({engine::Ref<engine::SpriteRenderer>(r), r->sortingLayer, r->orderInLayer});
    r->sortingLayer = sortingLayer;
    r->orderInLayer += orderInLayer;
  }
}

void FallenBody::OnRevived(LivingBeing*) {
  for (const Placed& p : _standing) {
    if (engine::SpriteRenderer* r = p.renderer.get()) {
      r->sortingLayer = p.sortingLayer;
      r->orderInLayer = p.orderInLayer;
    }
  }
  _standing.clear();
}

WB_REGISTER_COMPONENT(FallenBody, "FallenBody") {
  t.WB_FIELD(sortingLayer).WB_FIELD(orderInLayer);
}

}  // namespace Whirlboom
