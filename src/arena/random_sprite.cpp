/*
 * Puts a random entry of the object's sprite list into its sprite renderer once, on waking.
 */
#include "arena/random_sprite.h"

#include "platform/core/random.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"

namespace _local::Scripts {

void RandomSprite::Wake() {
  if (sprites.empty()) return;
  const engine::Sprite* pick =
      sprites[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sprites.size())))];
  if (auto* r = GetComponent<engine::SpriteRenderer>()) {
    r->sprite = pick;
    // The upper bound is exclusive, so this draws 0 or 1, and 1 flips the picture.
    if (randomFlip) r->flipX = engine::Random::Range(0, 2) == 1;
  }
}

WB_REGISTER_COMPONENT(RandomSprite, "RandomSprite") {
  t.WB_FIELD(sprites).WB_FIELD(randomFlip);
}

}  // namespace _local::Scripts
