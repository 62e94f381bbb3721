// Calls bound in data: {"target": "LevelController", "call": "PauseGameplay"}, optionally
// with "component": "LevelController" and "args": [1]. Used by buttons and animation events.
#pragma once

#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/pool.h"
#include "platform/core/value.h"

namespace engine {

// Copied with every template copy that carries it (a goblin's death cry), so a copy takes
// nothing from the heap: the names are interned and the lists come from the small pool.
struct BoundCall {
  Ref<Object> target;
  std::string_view component;  // interned, see InternCallName
  std::string_view op;         // interned
  PoolVector<Value> args;
};

// The one lasting copy of a component or operation name read from data.
std::string_view InternCallName(std::string_view name);

struct CallList {
  PoolVector<BoundCall> calls;
  // Runs every call in order; a call without receiver is an error in the log. Exceptions
  // from the operations propagate.
  void Invoke() const;
  bool Empty() const { return calls.empty(); }
};

}  // namespace engine
