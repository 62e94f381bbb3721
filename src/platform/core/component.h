// Base class of every behaviour attached to an object. The engine calls, in the frame order
// of world.h: Wake (once, when the object first becomes active), OnEnable / OnDisable
// (each activation change, and around destruction), Start (once, before the first frame
// call), Update, LateUpdate, PhysicsStep, OnTriggerContact and OnDestroy. A disabled
// component gets no Update, LateUpdate or PhysicsStep calls; its event listeners still run
// and trigger contacts still reach it.
// Every call the engine makes is guarded: an exception is logged with the component and
// object named, and only that call is abandoned.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Collider2D;
class TypeInfo;

class Component {
 public:
  Component();
  // Copies the tuning values of a template's component; the copy gets its own identity.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Components come from a pool so that the frame loops walk memory in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  Handle handle() const { return handle_; }
  Object& object() const { return *object_; }
  Transform& transform() const { return object_->transform; }
  // The registered type name ("LivingBeing"), or "Component" for unregistered types.
  std::string_view TypeName() const;

  // The target of a reference the component cannot do without. Empty, it throws
  // "<Type>: <what> is not set", so the call is abandoned with that error in the log.
  template <class T>
  T& Need(const Ref<T>& ref, std::string_view what) const {
    if (T* p = ref.get()) return *p;
    ThrowNotSet(what);
  }
  [[noreturn]] void ThrowNotSet(std::string_view what) const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, woken, on an active object and not destroyed.
  bool IsActiveAndEnabled() const { return enableNotified_; }
  bool IsDestroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  // Delayed calls, keyed by name, on scaled time. They survive disabling and die with the
  // component. Without a function the registered operation of that name is called.
  void Invoke(std::string_view name, float delaySeconds);
  void Invoke(std::string_view name, float delaySeconds, std::function<void()> fn);
  void InvokeRepeating(std::string_view name, float delaySeconds, float intervalSeconds,
                       std::function<void()> fn);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;
  void CancelInvoke(std::string_view name);
  void CancelInvoke();

  // Waiting routines; the first step runs now.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

 protected:
  virtual void Wake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // Frame calls. The defaults tell the world that the type has none, so it stops asking.
  virtual void Update();
  virtual void LateUpdate();
  virtual void PhysicsStep();
  virtual void OnTriggerContact(Collider2D& other) {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class ComponentIndex;
  friend class Object;
  friend class ObjectCloner;
  friend class PhysicsCallbacks;

  Object* object_ = nullptr;
  Handle handle_;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  // Set by the default frame calls: the type does not override them.
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool noPhysicsStep_ = false;
  // Enabled, started and not destroyed: the one test of the frame loops.
  bool running_ = false;
  // Where the world keeps this component among those of its dynamic type.
  std::uint32_t bucket_ = 0, bucketSlot_ = 0;
  bool inBucket_ = false;

  void SetEnableNotified(bool v) {
    enableNotified_ = v;
    SyncRunning();
  }
  void SetStarted() {
    started_ = true;
    SyncRunning();
  }
  void SetDestroyed() {
    destroyed_ = true;
    SyncRunning();
  }
  void SyncRunning() { running_ = enableNotified_ && started_ && !destroyed_; }
};

}  // namespace engine
