// Shows one of several texts, picked at random at start and/or at every enable.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace _local::Scripts::UI {

class TextRandomizer : public engine::Component {
 public:
  engine::Ref<engine::Text> textToRandomize;  // the text of the same object when not set
  bool randomizeOnStart = true;
  bool randomizeOnEnable = false;
  std::vector<std::string> textVariations;

  // The same variation may come twice in a row. Throws when there is none to pick.
  void Randomize();

 protected:
  void Wake() override;
  void OnEnable() override;
  void Start() override;
};

}  // namespace _local::Scripts::UI
