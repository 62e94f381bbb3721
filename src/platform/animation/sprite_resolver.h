// Sprite swap: a library (assets/sprite_libraries/**/<name>.library.json) maps a category and
// a label to a sprite; the resolver shows the sprite of its category and label on the sprite
// renderer (or UI image) of its object, after the animator of that object wrote its frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/data/named_asset.h"

namespace engine {

class SpriteLibrary;  // assets/sprite_libraries/**/<name>.library.json

class SpriteResolver : public Component {
 public:
  const SpriteLibrary* library = nullptr;
  std::string category;
  std::string label;

  // Shows the label's sprite at once, and keeps showing it over the animator's frames. An
  // unknown category or label is a warning (once per library, category and label) and
  // leaves the sprite as it is.
  void SetCategoryAndLabel(std::string_view category, std::string_view label);
  const std::string& GetCategory() const { return category; }
  const std::string& GetLabel() const { return label; }

 protected:
  void Wake() override;
  void LateUpdate() override;

 private:
  void Apply();
  bool warnedNoTarget_ = false;
};

template <>
struct NamedAsset<SpriteLibrary> {
  static constexpr const char* kExpected = "the name of a sprite library";
  static const SpriteLibrary& Get(std::string_view name);
};

}  // namespace engine
