// Lays a fallen being on the floor: at death every sprite of its object and of its children
// moves to a layer under the living, the items and the props (above the blood), keeping their
// order among themselves; a revival puts them back. A body drawn over a live goblin, or over
// the power-up it dropped, would hide what matters.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace Whirlboom {

class LivingBeing;

class FallenBody : public engine::Component {
 public:
  std::string sortingLayer = "Decals";
  // Added to each sprite's own order, so the body lies over the blood decals (order 0).
  int orderInLayer = 10;

  void OnDeath(LivingBeing* being);
  void OnRevived(LivingBeing* being);

 protected:
  void Start() override;

 private:
  struct Placed {
    engine::Ref<engine::SpriteRenderer> renderer;
    std::string sortingLayer;
    int orderInLayer = 0;
  };
  engine::PoolVector<Placed> _standing;  // where each sprite drew while alive; empty while standing
};

}  // namespace Whirlboom
