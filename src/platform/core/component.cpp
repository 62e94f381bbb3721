/*
 * Gives each component its handle and passes enabled changes, delayed calls and routines on to the
 * world of its object. Both constructors acquire a handle and the destructor releases it, so a
 * copy never shares its source's. Without an object or a world the scheduling methods schedule
 * nothing and the queries answer false.
 */
#include "platform/core/component.h"

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/pool.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {

void* Component::operator new(std::size_t size) {
  return SmallPool::Allocate(size);
}
// The virtual destructor makes delete pass the size of the dynamic type, so Free is given the same
// size as Allocate was.
void Component::operator delete(void* p, std::size_t size) {
  SmallPool::Free(p, size);
}

// The handle is released only in the destructor, so a component already marked destroyed can still
// resolve; hence the second test.
bool ComponentAlive(Handle h) {
  Component* c = HandleTable::ResolveComponent(h);
  return c && !c->IsDestroyed();
}

Handle ComponentHandle(const Component* c) {
  return c ? c->handle() : Handle{};
}

Component::Component() {
  handle_ = HandleTable::Acquire(this);
}

// Only the enabled flag is taken over. The copy starts with no object, not woken, not started and
// in no bucket.
Component::Component(const Component& other) : enabled_(other.enabled_) {
  handle_ = HandleTable::Acquire(this);
}

Component::~Component() {
  HandleTable::Release(handle_);
}

// The flag is written before the world is told; on a component not yet in a world, only the flag
// changes.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ && object_->GetWorld()) object_->GetWorld()->ComponentEnabledChanged(this);
}

// The defaults run once per type and object, then the world drops the component from the list.
void Component::Update() {
  noUpdate_ = true;
  object_->GetWorld()->MarkFrameListsDirty();
}
void Component::LateUpdate() {
  noLateUpdate_ = true;
  object_->GetWorld()->MarkFrameListsDirty();
}
void Component::PhysicsStep() {
  noPhysicsStep_ = true;
  object_->GetWorld()->MarkFrameListsDirty();
}

void Component::ThrowNotSet(std::string_view what) const {
  throw std::runtime_error(Format("{0}: {1} is not set", TypeName(), what));
}

std::string_view Component::TypeName() const {
  if (const TypeInfo* info = Reflection::TypeOf(typeid(*this))) return info->name;
  return "Component";
}

// The operation is looked up now, not when the delay ends, so an unknown name is logged at once
// and nothing is scheduled. An unregistered type ends the same way, logged as "Component".
void Component::Invoke(std::string_view name, float delaySeconds) {
  const TypeInfo* info = Reflection::TypeOf(typeid(*this));
  const OpInfo* op = info ? info->FindOp(name, 0) : nullptr;
  if (!op) {
    Log::Error(Format("{0} has no operation {1} to call later", TypeName(), name));
    return;
  }
  // Two pointers: small enough for the function to hold without allocating. The name is the
  // registry's own, which lasts.
  Component* self = this;
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->scheduler().ScheduleCall(this, &op->name, delaySeconds, -1.0f,
                                [self, op] { op->invoke(self, {}); });
}

// The -1 takes the place of InvokeRepeating's interval and marks a single call.
void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> fn) {
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->scheduler().ScheduleCall(this, name, delaySeconds, -1.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delaySeconds, float intervalSeconds,
                                std::function<void()> fn) {
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->scheduler().ScheduleCall(this, name, delaySeconds, intervalSeconds, std::move(fn));
}

bool Component::IsInvoking(std::string_view name) const {
  World* w = object_ ? object_->GetWorld() : nullptr;
  return w && w->scheduler().IsCallPending(this, name);
}

bool Component::IsInvoking() const {
  World* w = object_ ? object_->GetWorld() : nullptr;
  return w && w->scheduler().IsAnyCallPending(this);
}

void Component::CancelInvoke(std::string_view name) {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->scheduler().CancelCalls(this, name);
}

void Component::CancelInvoke() {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->scheduler().CancelCalls(this);
}

void Component::StartRoutine(Routine routine) {
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->scheduler().StartRoutine(this, std::move(routine));
}

void Component::StopAllRoutines() {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->scheduler().StopRoutines(this);
}

}  // namespace engine
