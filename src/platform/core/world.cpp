#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {

World* World::current_ = nullptr;

std::vector<Object*> ObjectTree::Roots() const {
  std::vector<Object*> roots;
  for (const auto& o : objects) {
    Transform* p = o->transform.Parent();
    bool inside = false;
    if (p) {
      for (const auto& q : objects)
        if (&q->transform == p) {
          inside = true;
          break;
        }
    }
    if (!inside) roots.push_back(o.get());
  }
  return roots;
}

World::World() : previous_(current_) {
  current_ = this;
}

World::~World() {
  // Tear down like a scene change so that OnDisable/OnDestroy run and handles are freed.
  for (auto& o : objects_) MarkDestroyed(o.get());
  if (current_ == this) {
    DestroyPending();
  } else {
    World* saved = current_;
    current_ = this;
    DestroyPending();
    current_ = saved;
  }
  calls_.clear();
  routines_.clear();
  services_.clear();
  if (current_ == this) current_ = previous_;
}

// ---------------------------------------------------------------- objects

Object* World::CreateObject(std::string name, Transform* parent) {
  ObjectTree tree;
  tree.objects.push_back(std::make_unique<Object>(std::move(name)));
  return Adopt(std::move(tree), parent).front();
}

std::vector<Object*> World::Adopt(ObjectTree tree, Transform* parent) {
  std::vector<Object*> roots = tree.Roots();
  for (auto& o : tree.objects) {
    o->world_ = this;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) RegisterComponent(c.get());
    objects_.push_back(std::move(o));
  }
  std::vector<Component*> wakeList;
  for (Object* r : roots) {
    if (parent) {
      r->transform.parent_ = parent;
      parent->children_.push_back(&r->transform);
    }
  }
  for (Object* r : roots) {
    bool parentActive = !r->transform.parent_ || r->transform.parent_->object().activeInHierarchy_;
    if (r->activeSelf_ && parentActive) Activate(r, wakeList);
  }
  WakeAndEnable(wakeList);
  return roots;
}

void World::RegisterComponent(Component* c) {
  newComponents_.push_back(c);
}

void World::MergeNewComponents() {
  if (newComponents_.empty()) return;
  for (Component* c : newComponents_) {
    updaters_.push_back(c);
    lateUpdaters_.push_back(c);
    physicsSteppers_.push_back(c);
  }
  newComponents_.clear();
}

void World::MarkDestroyed(Object* o) {
  if (o->destroyed_) return;
  o->destroyed_ = true;
  for (auto& c : o->components_) c->SetDestroyed();
  destroyQueue_.push_back(o);
  for (Transform* child : o->transform.children_) MarkDestroyed(&child->object());
}

void World::Destroy(Object* object) {
  if (!object || object->world_ != this) return;
  MarkDestroyed(object);
}

void World::Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  if (delaySeconds <= 0) {
    Destroy(object);
    return;
  }
  timedDestroys_.push_back({Ref<Object>(object), time_.scaledTime + delaySeconds});
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->SetDestroyed();
  // Freed with the pending objects: the owner stays, only the component goes.
  destroyedComponents_.push_back(component);
}

void World::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  Object* root = object;
  while (root->transform.parent_) root = &root->transform.parent_->object();
  root->survivesLoad_ = true;
}

Object* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Object* World::FindByPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroyed_ || o->transform.parent_ || o->name_ != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform.Find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// ---------------------------------------------------------------- activation

void World::Activate(Object* o, std::vector<Component*>& wakeList) {
  o->activeInHierarchy_ = true;
  for (auto& c : o->components_) wakeList.push_back(c.get());
  for (Transform* child : o->transform.children_) {
    Object& co = child->object();
    if (co.activeSelf_ && !co.activeInHierarchy_) Activate(&co, wakeList);
  }
}

void World::Deactivate(Object* o) {
  if (!o->activeInHierarchy_) return;
  o->activeInHierarchy_ = false;
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    StopRoutines(c);
    if (c->enableNotified_) {
      c->SetEnableNotified(false);
      SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
    }
  }
  for (Transform* child : o->transform.children_) Deactivate(&child->object());
}

void World::RefreshActive(Object* o) {
  if (o->world_ != this) return;
  bool parentActive = !o->transform.parent_ || o->transform.parent_->object().activeInHierarchy_;
  bool shouldBeActive = o->activeSelf_ && parentActive && !o->destroyed_;
  if (shouldBeActive == o->activeInHierarchy_) return;
  if (shouldBeActive) {
    std::vector<Component*> wakeList;
    Activate(o, wakeList);
    WakeAndEnable(wakeList);
  } else {
    Deactivate(o);
  }
}

void World::WakeAndEnable(std::vector<Component*>& list) {
  for (Component* c : list) {
    if (c->destroyed_ || !c->object_->activeInHierarchy_) continue;
    if (!c->woken_) {
      c->woken_ = true;
      SafeCall(c, "Wake", [c] { c->Wake(); });
    }
    if (c->enabled_ && !c->enableNotified_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
      c->SetEnableNotified(true);
      SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
      QueueStart(c);
    }
  }
}

void World::ActiveChanged(Object* o) {
  RefreshActive(o);
}
void World::HierarchyChanged(Object* o) {
  RefreshActive(o);
}

void World::ComponentEnabledChanged(Component* c) {
  Object* o = c->object_;
  if (c->enabled_) {
    if (c->woken_ && !c->enableNotified_ && !c->destroyed_ && o->activeInHierarchy_) {
      c->SetEnableNotified(true);
      SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
      QueueStart(c);
    }
  } else if (c->enableNotified_) {
    c->SetEnableNotified(false);
    SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
  }
}

void World::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStarts_.push_back(c);
}

void World::RunPendingStarts() {
  if (pendingStarts_.empty()) return;
  std::vector<Component*> list;
  list.swap(pendingStarts_);
  for (Component* c : list) {
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->enableNotified_) continue;  // queued again when enabled
    c->SetStarted();
    SafeCall(c, "Start", [c] { c->Start(); });
  }
}

// ---------------------------------------------------------------- destruction

void World::DestroyPending() {
  for (std::size_t i = 0; i < timedDestroys_.size();) {
    if (time_.scaledTime + kTimeEpsilon >= timedDestroys_[i].due) {
      if (Object* o = timedDestroys_[i].object.get()) MarkDestroyed(o);
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (!timedDestroys_[i].object) {
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (!destroyQueue_.empty() || !destroyedComponents_.empty()) {
    std::vector<Object*> objects;
    objects.swap(destroyQueue_);
    std::vector<Component*> components;
    components.swap(destroyedComponents_);
    std::vector<Component*> dying;
    for (Object* o : objects)
      for (auto& c : o->components_) dying.push_back(c.get());
    for (Component* c : components) dying.push_back(c);
    for (Component* c : dying) {
      StopRoutines(c);
      if (c->enableNotified_) {
        c->SetEnableNotified(false);
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
    for (Component* c : dying) {
      if (c->woken_) {
        c->woken_ = false;
        SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
      }
    }
    // Lists must forget the components before they are freed.
    auto gone = [](Component* c) { return c == nullptr || c->destroyed_; };
    std::erase_if(updaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    std::erase_if(physicsSteppers_, gone);
    std::erase_if(pendingStarts_, gone);
    std::erase_if(newComponents_, gone);
    for (Component* c : components) {
      Object* o = c->object_;
      if (o->destroyed_) continue;  // goes with its object
      auto it = std::find_if(o->components_.begin(), o->components_.end(),
                             [c](const auto& p) { return p.get() == c; });
      if (it != o->components_.end()) o->components_.erase(it);
    }
    for (Object* o : objects) {
      if (o->transform.parent_ && !o->transform.parent_->object().destroyed_) {
        std::erase(o->transform.parent_->children_, &o->transform);
        o->transform.parent_ = nullptr;
      }
    }
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyed_; });
  }
  std::erase_if(calls_,
                [](const DelayedCall& d) { return d.cancelled || !ComponentAlive(d.owner); });
}

// ---------------------------------------------------------------- scenes

void World::SetBuildList(std::vector<std::string> sceneNames) {
  buildList_ = std::move(sceneNames);
}

int World::BuildIndexByName(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

void World::LoadSceneAsync(int buildIndex) {
  pendingSceneLoad_ = buildIndex;
}

void World::UnloadScene() {
  for (auto& s : services_) s->SceneUnloading();
  for (auto& o : objects_) {
    if (o->transform.parent_) continue;
    if (!o->survivesLoad_) MarkDestroyed(o.get());
  }
  DestroyPending();
}

void World::ReplaceScene(ObjectTree tree, SceneInfo info) {
  UnloadScene();
  activeScene_ = std::move(info);
  Adopt(std::move(tree));
  try {
    sceneLoaded.Raise(activeScene_, LoadSceneMode::Single);
  } catch (const std::exception& e) {
    Log::Error(Format("{0} (scene-loaded listener)", e.what()));
  }
}

bool World::LoadSceneNow(const std::string& name) {
  if (!sceneBuilder_) {
    Log::Error("No scene loader is installed");
    return false;
  }
  ObjectTree tree;
  std::string error;
  if (!sceneBuilder_(name, &tree, &error)) {
    Log::Error(error);
    return false;
  }
  ReplaceScene(std::move(tree), SceneInfo{name, BuildIndexByName(name)});
  return true;
}

// ---------------------------------------------------------------- frame

template <void (Component::*Call)()>
void World::RunFrameCalls(std::vector<Component*>& list, const char* what) {
  // Components made during the loop join the lists at the next merge, so the list stays put.
  MergeNewComponents();
  Component* const* items = list.data();
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (!c->running_) continue;
    try {
      (c->*Call)();
    } catch (const std::exception& e) {
      LogException(c, what, e.what());
    } catch (...) {
      LogException(c, what, "unknown exception");
    }
  }
}

void World::RunFrame(float realDeltaSeconds) {
  World* saved = current_;
  current_ = this;
  float dt = std::clamp(realDeltaSeconds, 0.0f, 0.1f);
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.realTime += dt;
  time_.scaledTime += time_.deltaTime;

  // 1. input
  Input::BeginFrame();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->PollInput();

  // 2. scene change
  if (pendingSceneLoad_ >= 0) {
    int index = std::exchange(pendingSceneLoad_, -1);
    if (index < static_cast<int>(buildList_.size())) {
      LoadSceneNow(buildList_[static_cast<std::size_t>(index)]);
    } else {
      Log::Error(Format("Cannot load scene with build index {0}: the build list has {1} scenes",
                        index, buildList_.size()));
    }
  }

  // 3. physics (components made last frame start first)
  RunPendingStarts();
  RunPhysics(dt);

  // 4. start
  RunPendingStarts();

  // 5. update
  RunFrameCalls<&Component::Update>(updaters_, "Update");

  // 6. delayed calls, then routines
  RunDelayedCalls();
  RunRoutines();

  // 7. late update
  RunFrameCalls<&Component::LateUpdate>(lateUpdaters_, "LateUpdate");

  // 8. deferred destruction
  DestroyPending();
  if (listsDirty_) {
    // Types that turned out to have no frame call of a kind leave that list for good.
    std::erase_if(updaters_, [](Component* c) { return c->noUpdate_; });
    std::erase_if(lateUpdaters_, [](Component* c) { return c->noLateUpdate_; });
    std::erase_if(physicsSteppers_, [](Component* c) { return c->noPhysicsStep_; });
    listsDirty_ = false;
  }

  // 9. render
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->Render();
  current_ = saved ? saved : this;
}

void World::RunPhysics(float realDt) {
  physicsAccumulator_ += realDt;
  int steps = 0;
  while (physicsAccumulator_ + 1e-7 >= kPhysicsBaseStep) {
    physicsAccumulator_ -= kPhysicsBaseStep;
    ++steps;
  }
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
  for (int s = 0; s < steps; ++s) {
    if (time_.timeScale <= 0) break;  // a paused game stands still
    const float length = kPhysicsBaseStep * time_.timeScale;
    RunFrameCalls<&Component::PhysicsStep>(physicsSteppers_, "PhysicsStep");
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->StepPhysics(length);
  }
}

void World::DeliverTriggerContact(Object* triggerObject, Collider2D& other) {
  if (!triggerObject || triggerObject->destroyed_ || !triggerObject->activeInHierarchy_) return;
  for (std::size_t i = 0; i < triggerObject->components_.size(); ++i) {
    Component* c = triggerObject->components_[i].get();
    // Disabled components hear contacts too; only frame and step calls wait for enabling.
    if (!c->woken_ || c->destroyed_) continue;
    SafeCall(c, "OnTriggerContact", [c, &other] { c->OnTriggerContact(other); });
  }
}

void World::LogException(const Component* c, const char* what, std::string_view message) {
  if (!c) {
    Log::Error(Format("{0} ({1})", message, what));
    return;
  }
  Log::Error(Format("{0} ({1}.{2} on '{3}')", message, c->TypeName(), what,
                    c->object_ ? c->object_->Path() : std::string("?")));
}

// ---------------------------------------------------------------- delayed calls

void World::ScheduleCall(Component* owner, std::string name, float delay, float interval,
                         std::function<void()> fn) {
  if (!owner || owner->destroyed_) return;
  calls_.push_back(DelayedCall{owner->handle(), std::move(name),
                               time_.scaledTime + std::max(0.0f, delay), interval, callSeq_++,
                               std::move(fn)});
}

bool World::IsCallPending(const Component* owner, std::string_view name) const {
  for (const DelayedCall& d : calls_)
    if (!d.cancelled && d.owner == owner->handle() && d.name == name) return true;
  return false;
}

bool World::IsAnyCallPending(const Component* owner) const {
  for (const DelayedCall& d : calls_)
    if (!d.cancelled && d.owner == owner->handle()) return true;
  return false;
}

void World::CancelCalls(const Component* owner, std::string_view name) {
  for (DelayedCall& d : calls_)
    if (d.owner == owner->handle() && d.name == name) d.cancelled = true;
}

void World::CancelCalls(const Component* owner) {
  for (DelayedCall& d : calls_)
    if (d.owner == owner->handle()) d.cancelled = true;
}

void World::RunDelayedCalls() {
  if (calls_.empty()) return;
  const std::uint64_t limit = callSeq_;
  const double now = time_.scaledTime + kTimeEpsilon;
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].seq < limit && calls_[i].due <= now) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
    if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
    return calls_[a].seq < calls_[b].seq;
  });
  for (std::size_t idx : due) {
    DelayedCall& d = calls_[idx];
    if (d.cancelled) continue;
    Component* c = HandleTable::ResolveComponent(d.owner);
    if (!c || c->destroyed_) {
      d.cancelled = true;
      continue;
    }
    std::function<void()> fn = d.fn;
    if (d.interval < 0) {
      d.cancelled = true;
    } else {
      d.due += std::max(d.interval, 1e-4f);
    }
    const char* what = "delayed call";
    SafeCall(c, what, fn);
  }
  std::erase_if(calls_, [](const DelayedCall& d) { return d.cancelled; });
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component* owner, Routine routine) {
  if (!owner || owner->destroyed_ || !routine.Valid()) return;
  auto entry = std::make_unique<RunningRoutine>();
  entry->owner = owner->handle();
  entry->routine = std::move(routine);
  RunningRoutine* raw = entry.get();
  routines_.push_back(std::move(entry));
  SafeCall(owner, "routine", [raw] { raw->routine.Resume(); });
}

void World::StopRoutines(const Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner->handle()) r->stopped = true;
}

void World::RunRoutines() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RunningRoutine* r = routines_[i].get();
    if (r->stopped) continue;
    Component* c = HandleTable::ResolveComponent(r->owner);
    if (!c || c->destroyed_) {
      r->stopped = true;
      continue;
    }
    if (r->routine.Ready(time_.frameCount, time_.scaledTime)) {
      SafeCall(c, "routine", [r] { r->routine.Resume(); });
    }
  }
  std::erase_if(routines_, [](const std::unique_ptr<RunningRoutine>& r) {
    return r->stopped || r->routine.Done();
  });
}

// ---------------------------------------------------------------- shorthands

Object* CreateObject(std::string name, Transform* parent) {
  return World::Current()->CreateObject(std::move(name), parent);
}
void Destroy(Object* object) {
  World::Current()->Destroy(object);
}
void Destroy(Object* object, float delaySeconds) {
  World::Current()->Destroy(object, delaySeconds);
}
void DontDestroyOnLoad(Object* object) {
  World::Current()->DontDestroyOnLoad(object);
}
Object* FindWithTag(std::string_view tag) {
  return World::Current()->FindWithTag(tag);
}
std::vector<Object*> FindAllWithTag(std::string_view tag) {
  return World::Current()->FindAllWithTag(tag);
}

// ---------------------------------------------------------------- time

float Time::DeltaTime() {
  return World::Current()->time().deltaTime;
}
float Time::UnscaledDeltaTime() {
  return World::Current()->time().unscaledDeltaTime;
}
float Time::PhysicsStepLength() {
  return kPhysicsBaseStep * World::Current()->time().timeScale;
}
float Time::TimeScale() {
  return World::Current()->time().timeScale;
}
void Time::SetTimeScale(float scale) {
  World::Current()->time().timeScale = std::max(0.0f, scale);
}
double Time::ScaledTime() {
  return World::Current()->time().scaledTime;
}
double Time::RealtimeSinceStartup() {
  return World::Current()->time().realTime;
}
long long Time::FrameCount() {
  return World::Current()->time().frameCount;
}
namespace {
int g_targetFrameRate = 60;
}
int Time::TargetFrameRate() {
  return g_targetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
  g_targetFrameRate = framesPerSecond;
}

}  // namespace engine
