#include "platform/core/component.h"

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Size classes of 16 bytes up to 1 KiB, carved from 64 KiB slabs; larger components use the
// general heap. Main thread only, like every component.
class ComponentPool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kMaxSize = 1024;
  static constexpr std::size_t kSlab = 64 * 1024;

  void* Allocate(std::size_t size) {
    if (size > kMaxSize) return ::operator new(size);
    std::size_t cls = (size + kGranule - 1) / kGranule;
    Bin& bin = bins_[cls];
    if (bin.free) {
      FreeNode* n = bin.free;
      bin.free = n->next;
      return n;
    }
    std::size_t bytes = cls * kGranule;
    if (bin.left < bytes) {
      bin.cursor = static_cast<char*>(::operator new (kSlab, std::align_val_t{64}));
      bin.left = kSlab;
    }
    void* p = bin.cursor;
    bin.cursor += bytes;
    bin.left -= bytes;
    return p;
  }

  void Free(void* p, std::size_t size) {
    if (size > kMaxSize) {
      ::operator delete(p);
      return;
    }
    Bin& bin = bins_[(size + kGranule - 1) / kGranule];
    auto* n = static_cast<FreeNode*>(p);
    n->next = bin.free;
    bin.free = n;
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  struct Bin {
    FreeNode* free = nullptr;
    char* cursor = nullptr;
    std::size_t left = 0;
  };
  Bin bins_[kMaxSize / kGranule + 1];
};

ComponentPool& Pool() {
  static ComponentPool* pool = new ComponentPool();  // never freed: components may outlive statics
  return *pool;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  return Pool().Allocate(size);
}
void Component::operator delete(void* p, std::size_t size) {
  Pool().Free(p, size);
}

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

Component::Component(const Component& other) : enabled_(other.enabled_) {
  handle_ = HandleTable::Acquire(this);
}

Component::~Component() {
  HandleTable::Release(handle_);
}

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

std::string_view Component::TypeName() const {
  if (const TypeInfo* info = Reflection::TypeOf(typeid(*this))) return info->name;
  return "Component";
}

void Component::Invoke(std::string_view name, float delaySeconds) {
  const TypeInfo* info = Reflection::TypeOf(typeid(*this));
  const OpInfo* op = info ? info->FindOp(name, 0) : nullptr;
  if (!op) {
    Log::Error(Format("{0} has no operation {1} to call later", TypeName(), name));
    return;
  }
  auto invoke = op->invoke;
  Component* self = this;
  Invoke(name, delaySeconds, [self, invoke] { invoke(self, {}); });
}

void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> fn) {
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->ScheduleCall(this, std::string(name), delaySeconds, -1.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delaySeconds, float intervalSeconds,
                                std::function<void()> fn) {
  if (World* w = object_ ? object_->GetWorld() : nullptr)
    w->ScheduleCall(this, std::string(name), delaySeconds, intervalSeconds, std::move(fn));
}

bool Component::IsInvoking(std::string_view name) const {
  World* w = object_ ? object_->GetWorld() : nullptr;
  return w && w->IsCallPending(this, name);
}

bool Component::IsInvoking() const {
  World* w = object_ ? object_->GetWorld() : nullptr;
  return w && w->IsAnyCallPending(this);
}

void Component::CancelInvoke(std::string_view name) {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->CancelCalls(this, name);
}

void Component::CancelInvoke() {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->CancelCalls(this);
}

void Component::StartRoutine(Routine routine) {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->StartRoutine(this, std::move(routine));
}

void Component::StopAllRoutines() {
  if (World* w = object_ ? object_->GetWorld() : nullptr) w->StopRoutines(this);
}

}  // namespace engine
