// The running game: the objects of the current scene and of those that survive scene
// loads, the component lifecycle, the frame, time, the pointer, and the services (physics,
// rendering, audio, UI) that hook into the frame. Delayed calls and routines are the
// scheduler's (scheduler.h); finding components by type is the index's (component_index.h).
//
// One frame (RunFrame), always in this order:
//  1. input: services poll; the UI may capture a press that began on it;
//  2. scene change: a requested load replaces the scene (survivors stay), wakes and enables
//     the new objects, then raises the scene-loaded notification;
//  3. physics: 60 steps per real second, each 1/60 s times the time scale long, none at time
//     scale 0; per step: PhysicsStep of every enabled component, the world step, then the
//     trigger contacts that began in it (to every component of the trigger's object);
//  4. Start of every enabled component that has not started (also run before step 3 for
//     components created in the previous frame, so nothing steps before its start);
//  5. Update;
//  6. due delayed calls (scaled time), then due waiting routines;
//  7. LateUpdate;
//  8. deferred destruction: OnDisable, OnDestroy, then the objects are freed;
//  9. render.
// Frame calls go through flat lists in creation order, so a frame costs one check and one
// virtual call per component; types that do not override a call drop out of its list.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_index.h"
#include "platform/core/data_error.h"
#include "platform/core/event.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/pool.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace engine {

class Collider2D;

// A piece of the engine that hooks into the frame (physics, rendering, audio, UI).
class Service {
 public:
  virtual ~Service() = default;
  // Phase 1, in the order services were added.
  virtual void PollInput() {}
  // Phase 3, once per step after the components' PhysicsStep calls.
  virtual void StepPhysics(float stepLength) {}
  // Phase 9.
  virtual void Render() {}
  // Before the objects of a scene are torn down for a scene change.
  virtual void SceneUnloading() {}
};

enum class LoadSceneMode { Single = 0 };

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

// Objects built outside the world (a loaded scene, a template copy) waiting to be adopted.
struct ObjectTree {
  std::vector<std::unique_ptr<Object>> objects;  // parents before children
  std::vector<Object*> Roots() const;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this thread (the latest constructed one still alive).
  static World* Current() { return current_; }

  // --- objects ---
  // A new active object at the root, or under parent.
  Object* CreateObject(std::string_view name, Transform* parent = nullptr);
  // Takes the objects of a tree (roots go under parent), wakes and enables what is active.
  std::vector<Object*> Adopt(ObjectTree tree, Transform* parent = nullptr);
  // The same, leaving the emptied tree to the caller (for reuse) and returning nothing.
  void AdoptTree(ObjectTree& tree, Transform* parent = nullptr) {
    AdoptTree(tree, parent, nullptr);
  }
  // Marks the object and its children for destruction at the end of the frame.
  void Destroy(Object* object);
  void Destroy(Object* object, float delaySeconds);
  void Destroy(Component* component);
  void DontDestroyOnLoad(Object* object);
  // First / all active objects with the tag, in creation order.
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;
  // The same into a list the caller keeps (cleared first), so a frame allocates nothing.
  void FindAllWithTag(std::string_view tag, std::vector<Object*>* out) const;
  std::size_t CountWithTag(std::string_view tag) const;
  // Every component of the world that is a T and not destroyed: grouped by dynamic type, in
  // creation order within a type. Into a list the caller keeps (cleared first); costs the
  // matches, not a walk over every object.
  template <class T>
  void FindComponents(std::vector<T*>* out) {
    index_.Find(out);
  }
  // A live object by path of names from a root, "Canvas/PauseButton".
  Object* FindByPath(std::string_view path) const;
  std::size_t ObjectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<Object>>& Objects() const { return objects_; }

  // --- scenes ---
  void SetBuildList(std::vector<std::string> sceneNames);
  const std::vector<std::string>& BuildList() const { return buildList_; }
  int BuildIndexByName(std::string_view name) const;
  // Replaces the current scene with the scene at the build index at the next frame.
  void LoadSceneAsync(int buildIndex);
  // Replaces the current scene now with already built objects (used by the loader).
  void ReplaceScene(ObjectTree tree, SceneInfo info);
  const SceneInfo& ActiveScene() const { return activeScene_; }
  // Builds the objects of a scene by name; set by the data layer. Returns false and
  // writes a message on failure.
  using SceneBuilder =
      std::function<bool(const std::string& name, ObjectTree* out, std::string* error)>;
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Loads the named scene at once; false (and an error line) on failure.
  bool LoadSceneNow(const std::string& name);
  Event<const SceneInfo&, LoadSceneMode> sceneLoaded;

  // --- frame ---
  // Runs one frame of the given real length (clamped to 0.1 s).
  void RunFrame(float realDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  PointerState& pointer() { return pointer_; }

  // --- services ---
  template <class S>
  S& GetService() {
    for (auto& s : services_)
      if (auto* p = TypeCast<S>(s.get())) return *p;
    auto owned = std::make_unique<S>();
    S& ref = *owned;
    services_.push_back(std::move(owned));
    return ref;
  }
  template <class S>
  S* FindService() const {
    for (auto& s : services_)
      if (auto* p = TypeCast<S>(s.get())) return p;
    return nullptr;
  }
  void AddService(std::unique_ptr<Service> service) { services_.push_back(std::move(service)); }
  template <class F>
  void ForEachService(F&& f) const {
    for (std::size_t i = 0; i < services_.size(); ++i) f(*services_[i]);
  }

  // --- guarded calls ---
  // Runs f; an exception is logged as "<message> (<Type>.<what> on '<path>')", a DataError
  // as bad data.
  template <class F>
  static void SafeCall(Component* c, const char* what, F&& f) {
    try {
      f();
    } catch (const DataError& e) {
      LogException(c, what, e.what(), true);
    } catch (const std::exception& e) {
      LogException(c, what, e.what());
    } catch (...) {
      LogException(c, what, "unknown exception");
    }
  }
  static void LogException(const Component* c, const char* what, std::string_view message,
                           bool badData = false);
  // Delivers a trigger contact to the components of the trigger's object, disabled ones too.
  void DeliverTriggerContact(Object* triggerObject, Collider2D& other);

  // --- delayed calls and routines (see Component) ---
  Scheduler& scheduler() { return scheduler_; }

  // --- lifecycle plumbing for Object and Component ---
  void RegisterComponent(Component* c);
  void ComponentEnabledChanged(Component* c);
  void ActiveChanged(Object* o);
  void HierarchyChanged(Object* o);
  void MarkFrameListsDirty() { listsDirty_ = true; }
  // Wakes (once) and enables the listed components whose objects are active.
  void WakeAndEnable(std::vector<Component*>& list);
  void WakeAndEnable(Component* c);

 private:
  struct TimedDestroy {
    Ref<Object> object;
    double due;
  };

  // Lists lent out for the length of a call; nested calls get their own. They keep their
  // capacity, so the frame allocates nothing once they have grown.
  template <class T>
  class Scratch {
   public:
    class Lease {
     public:
      Lease(Scratch& s, std::vector<T>& list) : scratch_(s), list_(list) {}
      ~Lease() {
        list_.clear();
        --scratch_.depth_;
      }
      Lease(const Lease&) = delete;
      Lease& operator=(const Lease&) = delete;
      std::vector<T>& operator*() const { return list_; }
      std::vector<T>* operator->() const { return &list_; }

     private:
      Scratch& scratch_;
      std::vector<T>& list_;
    };
    Lease Take() {
      if (depth_ == lists_.size()) {
        lists_.push_back(std::make_unique<std::vector<T>>());
        lists_.back()->reserve(256);
      }
      return Lease(*this, *lists_[depth_++]);
    }

   private:
    std::vector<std::unique_ptr<std::vector<T>>> lists_;
    std::size_t depth_ = 0;
  };

  void AdoptTree(ObjectTree& tree, Transform* parent, std::vector<Object*>* roots);
  void RefreshActive(Object* root);
  void Activate(Object* o, std::vector<Component*>& wakeList);
  void Deactivate(Object* o);
  void QueueStart(Component* c);
  void RunPendingStarts();
  void RunPhysics(float realDt);
  void DestroyPending();
  void UnloadScene();
  void MarkDestroyed(Object* o);
  void MergeNewComponents();
  template <void (Component::*Call)()>
  void RunFrameCalls(std::vector<Component*>& list, const char* what);

  static World* current_;
  World* previous_ = nullptr;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Component*> physicsSteppers_;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startsRunning_;  // pendingStarts_'s spare, swapped in each frame
  std::vector<Component*> newComponents_;  // registered since the last merge into the lists
  ComponentIndex index_;
  bool listsDirty_ = false;

  std::vector<Object*> destroyQueue_;
  std::vector<Component*> destroyedComponents_;
  std::vector<TimedDestroy> timedDestroys_;
  Scratch<Object*> objectLists_;
  ObjectTree createTree_;
  Scratch<Component*> componentLists_;

  std::vector<std::string> buildList_;
  SceneInfo activeScene_;
  int pendingSceneLoad_ = -1;
  SceneBuilder sceneBuilder_;

  TimeState time_;
  Scheduler scheduler_{time_};
  double physicsAccumulator_ = 0;
  PointerState pointer_;
  std::vector<std::unique_ptr<Service>> services_;
};

// Shorthands for the current world.
Object* CreateObject(std::string_view name, Transform* parent = nullptr);
void Destroy(Object* object);
void Destroy(Object* object, float delaySeconds);
void DontDestroyOnLoad(Object* object);
Object* FindWithTag(std::string_view tag);
std::vector<Object*> FindAllWithTag(std::string_view tag);

}  // namespace engine
