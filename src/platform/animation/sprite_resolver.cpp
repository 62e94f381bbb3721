/*
 * Shows the sprite that a library gives for a category and label on the sprite target of the same
 * object. Setting the pair, waking and each late update all end in Apply, which repeats the lookup
 * from the current fields. A field changed directly therefore takes effect at the next LateUpdate.
 */
#include "platform/animation/sprite_resolver.h"

#include <optional>
#include <utility>

#include "platform/animation/sprite_library.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/render/tint.h"

namespace engine {

void SpriteResolver::SetCategoryAndLabel(std::string_view newCategory, std::string_view newLabel) {
  category = std::string(newCategory);
  label = std::string(newLabel);
  Apply();
}

void SpriteResolver::Wake() {
  Apply();
}

// Runs after every Update, so the label wins over a frame the animator just wrote.
void SpriteResolver::LateUpdate() {
  Apply();
}

void SpriteResolver::Apply() {
  // With just one of the two set, the lookup still runs and can warn.
  if (category.empty() && label.empty()) return;  // nothing chosen yet
  if (!library) {
    // exchange sets the flag and returns its old value, so repeated calls from LateUpdate do not
    // repeat the message.
    if (!std::exchange(warnedNoTarget_, true))
      Log::Warning(Format("SpriteResolver on '{0}' has no sprite library", object().Path()));
    return;
  }
  std::optional<const Sprite*> sprite = library->Find(category, label);
  if (!sprite) {
    // The newline keeps pairs apart that would join to the same text, such as "a" with "bc" and
    // "ab" with "c".
    if (library->FirstWarning(category + "\n" + label))
      Log::Warning(
          Format("Sprite library {0} has no label '{1}' in category '{2}' "
                 "(SpriteResolver on '{3}')",
                 library->name, label, category, object().Path()));
    return;
  }
  SpriteTarget* target = GetComponent<SpriteTarget>();
  if (!target) {
    if (!std::exchange(warnedNoTarget_, true))
      Log::Warning(Format("SpriteResolver on '{0}' finds no sprite renderer or image there",
                          object().Path()));
    return;
  }
  // The sprite may be null here, for a label that shows none.
  if (target->GetSprite() != *sprite) target->SetSprite(*sprite);
}

WB_REGISTER_COMPONENT(SpriteResolver, "SpriteResolver") {
  t.WB_FIELD(library).WB_FIELD(category).WB_FIELD(label).Op("SetCategoryAndLabel",
                                                            &SpriteResolver::SetCategoryAndLabel);
}

}  // namespace engine
