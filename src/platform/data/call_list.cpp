#include "platform/data/call_list.h"

#include <string>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"

namespace engine {

std::string_view InternCallName(std::string_view name) {
  // Node-based, so the strings never move; never freed, so names stay valid through exit.
  static auto* names = new std::unordered_set<std::string>;
  return *names->emplace(name).first;
}

void CallList::Invoke() const {
  for (const BoundCall& c : calls) {
    Object* o = c.target.get();
    if (!o) {
      Log::Error(Format("Bound call {0}: its target is gone", c.op));
      continue;
    }
    if (CallOperation(*o, c.op, c.args, c.component) == 0)
      Log::Error(Format("Bound call {0} on '{1}' has no receiver", c.op, o->Path()));
  }
}

}  // namespace engine
