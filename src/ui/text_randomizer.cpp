/*
 * Puts a random entry of a list into a text. OnEnable and Start each call Randomize under their
 * own flag, so an object with both flags set picks once for each.
 */
#include "ui/text_randomizer.h"

#include <stdexcept>

#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/data/reflect.h"

namespace _local::Scripts::UI {

void TextRandomizer::Wake() {
  // A text set in scene data wins; the lookup on the own object is only the fallback.
  if (!textToRandomize) textToRandomize = engine::Ref<engine::Text>(GetComponent<engine::Text>());
}

void TextRandomizer::OnEnable() {
  if (randomizeOnEnable) Randomize();
}

void TextRandomizer::Start() {
  if (randomizeOnStart) Randomize();
}

void TextRandomizer::Randomize() {
  // An empty list has no index to draw, so it is refused first.
  if (textVariations.empty())
    throw std::invalid_argument(
        engine::Format("'{0}' has no text variations to pick from", object().Path()));
  const int index = engine::Random::Range(0, static_cast<int>(textVariations.size()));
  if (engine::Text* t = textToRandomize.get())
    t->SetText(textVariations[static_cast<std::size_t>(index)]);
}

WB_REGISTER_COMPONENT(TextRandomizer, "TextRandomizer") {
  t.WB_FIELD(textToRandomize)
      .WB_FIELD(randomizeOnStart)
      .WB_FIELD(randomizeOnEnable)
      .WB_FIELD(textVariations)
      .Op("Randomize", &TextRandomizer::Randomize);
}

}  // namespace _local::Scripts::UI
