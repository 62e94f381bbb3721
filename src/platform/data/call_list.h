// Calls bound in data: {"target": "LevelController", "call": "PauseGameplay"}, optionally
// with "component": "LevelController" and "args": [1]. Used by buttons and animation events.
#pragma once

#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/value.h"

namespace engine {

struct BoundCall {
  Ref<Object> target;
  std::string component;
  std::string op;
  std::vector<Value> args;
};

struct CallList {
  std::vector<BoundCall> calls;
  // Runs every call in order; a call without receiver is an error in the log. Exceptions
  // from the operations propagate.
  void Invoke() const;
  bool Empty() const { return calls.empty(); }
};

}  // namespace engine
