// Component types reached through one static instance (the sound manager, the camera shake).
// The slot is a weak reference, so it reads null once its instance is gone. Two policies:
// the first live instance stays and a newcomer removes its own object (managers that arrive
// again with every reloaded scene), or the newest instance takes over.
#pragma once

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace engine {

template <class T>
class Singleton {
 public:
  // The registered instance, or null.
  static T* Get() { return Slot().get(); }
  // For Wake: registers `self` unless another live instance holds the slot; then `self`'s
  // object is destroyed and false returned (the rest of Wake should not run).
  static bool ClaimOrRemove(T* self) {
    T* current = Get();
    if (current && current != self && !current->IsDestroyed()) {
      Object& o = self->object();
      if (World* w = o.GetWorld()) w->Destroy(&o);
      return false;
    }
    Slot() = Ref<T>(self);
    return true;
  }
  // The newest instance takes over.
  static void Replace(T* self) { Slot() = Ref<T>(self); }
  // Empties the slot when `self` holds it, so removing a duplicate leaves the survivor.
  static void Release(const T* self) {
    if (Get() == self) Slot() = nullptr;
  }

 private:
  static Ref<T>& Slot() {
    static Ref<T> slot;
    return slot;
  }
};

}  // namespace engine
