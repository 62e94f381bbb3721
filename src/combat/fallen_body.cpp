#include "combat/fallen_body.h"

#include "combat/living_being.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

namespace {

// Visits every sprite of the tree without gathering them first: a death allocates nothing.
template <class F>
void ForEachRenderer(engine::Transform& t, F&& f) {
  for (const auto& c : t.object().Components())
    if (auto* r = engine::TypeCast<engine::SpriteRenderer>(c.get())) f(r);
  for (engine::Transform* child : t.Children()) ForEachRenderer(*child, f);
}

}  // namespace

void FallenBody::Start() {
  // Room for every sprite the body has now (the hero carries an aim line of many), so that
  // laying it down takes no memory in the middle of play.
  std::size_t sprites = 0;
  ForEachRenderer(transform(), [&sprites](engine::SpriteRenderer*) { ++sprites; });
  _standing.reserve(sprites);
  if (auto* lb = GetComponent<LivingBeing>()) {
    lb->onDeath.Add(this, &FallenBody::OnDeath);
    lb->onRevived.Add(this, &FallenBody::OnRevived);
  }
}

void FallenBody::OnDeath(LivingBeing*) {
  if (!_standing.empty()) return;  // already lying
  ForEachRenderer(transform(), [this](engine::SpriteRenderer* r) {
    _standing.push_back({engine::Ref<engine::SpriteRenderer>(r), r->sortingLayer, r->orderInLayer});
    r->sortingLayer = sortingLayer;
    r->orderInLayer += orderInLayer;
  });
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
