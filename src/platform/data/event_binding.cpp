#include "platform/data/event_binding.h"

namespace engine {

std::unique_ptr<EventBinding> BoundCallsBinding::Clone() const {
  auto copy = std::make_unique<BoundCallsBinding>();
  copy->calls = calls;
  return copy;
}

void LoadEventBinding(EventBase& event, const Json& j, LoadContext& ctx) {
  auto binding = std::make_unique<BoundCallsBinding>();
  // The calls' targets resolve once the whole file is built; the binding stays where it is
  // (owned by the event) until then.
  FieldCodec<CallList>::Load(binding->calls, j, ctx);
  if (binding->calls.Empty())
    event.SetBinding(nullptr);
  else
    event.SetBinding(std::move(binding));
}

void RemapEventBinding(EventBase& event, const RemapTable& table) {
  if (auto* b = dynamic_cast<BoundCallsBinding*>(event.Binding()))
    FieldCodec<CallList>::Remap(b->calls, table);
}

}  // namespace engine
