// Event fields in scene data: an event field takes a list of bound calls in the form of a
// button's onClick, with the same data errors,
//   "onToggledOff": [ { "target": "Settings/Music", "call": "DisableMusic" } ]
// Each raise runs the calls in order, before the listeners added in code, with the arguments
// written in data (the event's own argument is not passed). A template copy keeps the calls,
// their targets remapped to the copy's own objects. Include this header in the file that
// registers a component with an event field.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/core/event.h"
#include "platform/core/pool.h"
#include "platform/data/reflect.h"

namespace engine {

class BoundCallsBinding final : public EventBinding {
 public:
  // From the small pool: template copies clone their bindings during play.
  static void* operator new(std::size_t size) { return SmallPool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) { SmallPool::Free(p, size); }
  CallList calls;
  std::unique_ptr<EventBinding> Clone() const override;
  void Run() const override { calls.Invoke(); }
};

// The codec's work, shared by every event type.
void LoadEventBinding(EventBase& event, const Json& j, LoadContext& ctx);
void RemapEventBinding(EventBase& event, const RemapTable& table);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<EventBase, T>>> {
  static constexpr bool kRemappable = true;
  static void Load(T& out, const Json& j, LoadContext& ctx) { LoadEventBinding(out, j, ctx); }
  static void Remap(T& event, const RemapTable& table) { RemapEventBinding(event, table); }
};

}  // namespace engine
