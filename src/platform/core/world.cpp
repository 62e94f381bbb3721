/*
 * Keeps the running objects and takes them through their lives: trees are adopted and woken, then
 * get their starts, frame calls and finally a deferred teardown. Flags on objects and components
 * change before the matching callback runs, so a callback that calls back into the world finds the
 * new state. Destroy marks and queues; DestroyPending later runs the callbacks and frees the
 * memory, so the raw pointers in the frame lists hold until then. RunFrame fixes the order of
 * these passes, and the free functions at the end forward to the current world.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {

World* World::current_ = nullptr;

// Searches the whole tree for each parent, so the cost grows with the square of the object count.
// An object whose parent lies outside the tree counts as a root too.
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

// Worlds stack up: the newest becomes current and remembers the one before it, which its
// destructor puts back.
World::World() : previous_(current_) {
  current_ = this;
  // Working sizes for a busy arena, so that play does not grow them from scratch.
  destroyQueue_.reserve(256);
  destroyedComponents_.reserve(64);
  timedDestroys_.reserve(512);
  pendingStarts_.reserve(256);
  startsRunning_.reserve(256);
  newComponents_.reserve(256);
}

World::~World() {
  // Tear down like a scene change so that OnDisable/OnDestroy run and handles are freed.
  for (auto& o : objects_) MarkDestroyed(o.get());
  if (current_ == this) {
    DestroyPending();
  } else {
    // Callbacks reach their world through World::Current(), so this world stands in as current
    // while its own objects are torn down, even when another one is current.
    World* saved = current_;
    current_ = this;
    DestroyPending();
    current_ = saved;
  }
  scheduler_.Clear();
  // Services go after the objects, so OnDisable and OnDestroy above could still use them.
  services_.clear();
  if (current_ == this) current_ = previous_;
}

// ---------------------------------------------------------------- objects

Object* World::CreateObject(std::string_view name, Transform* parent) {
  // One tree kept for this: adopting empties it before anything wakes, so it is free again
  // for a wake that creates objects too.
  createTree_.objects.push_back(std::make_unique<Object>(name));
  // Taken before adoption, which moves the owning pointer into objects_ and clears the tree. The
  // object itself keeps its address.
  Object* o = createTree_.objects.front().get();
  AdoptTree(createTree_, parent, nullptr);
  return o;
}

std::vector<Object*> World::Adopt(ObjectTree tree, Transform* parent) {
  std::vector<Object*> roots;
  AdoptTree(tree, parent, &roots);
  return roots;
}

void World::AdoptTree(ObjectTree& tree, Transform* parent, std::vector<Object*>* rootsOut) {
  // Roots: objects whose parent is not in the tree.
  auto roots = objectLists_.Take();
  // The flag marks membership in this tree, so finding the roots takes one look at each parent
  // instead of the search in ObjectTree::Roots. It must be set on the whole tree before the first
  // parent is tested.
  for (auto& o : tree.objects) o->adopting_ = true;
  for (auto& o : tree.objects) {
    Transform* p = o->transform.Parent();
    if (!p || !p->object().adopting_) roots->push_back(o.get());
  }
  for (auto& o : tree.objects) {
    o->adopting_ = false;
    o->world_ = this;
    // Activate passes over a child already marked active, so a leftover true here would leave that
    // child's components unwoken.
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) RegisterComponent(c.get());
    objects_.push_back(std::move(o));
  }
  // Emptied before anything wakes: a wake may copy a template through the same tree.
  tree.objects.clear();
  auto wakeList = componentLists_.Take();
  for (Object* r : *roots) {
    if (parent) {
      r->transform.parent_ = parent;
      parent->children_.push_back(&r->transform);
    }
  }
  // The active part of the tree is marked and its components gathered before the first Wake runs,
  // so a Wake can already find its siblings by tag. Under an inactive parent nothing wakes now;
  // activating the parent later picks these objects up.
  for (Object* r : *roots) {
    bool parentActive = !r->transform.parent_ || r->transform.parent_->object().activeInHierarchy_;
    if (r->activeSelf_ && parentActive) Activate(r, *wakeList);
  }
  if (rootsOut) *rootsOut = *roots;
  WakeAndEnable(*wakeList);
}

// The index learns of the component at once, but the frame lists wait for MergeNewComponents:
// RunFrameCalls walks them by raw pointer, and growing one in mid-loop could move its storage.
void World::RegisterComponent(Component* c) {
  newComponents_.push_back(c);
  index_.Add(c);
}

// A new component joins all three lists, whatever it overrides. RunFrame later drops those flagged
// as having no call of a kind.
void World::MergeNewComponents() {
  if (newComponents_.empty()) return;
  for (Component* c : newComponents_) {
    updaters_.push_back(c);
    lateUpdaters_.push_back(c);
    physicsSteppers_.push_back(c);
  }
  newComponents_.clear();
}

// The early return keeps an object from being queued twice when it is destroyed again, or when its
// parent is destroyed after it.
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
  // Due in scaled time: with a time scale of 0.5, a delay of 2 comes due after about 4 seconds of
  // real frame time, and at scale 0 it never advances. The Ref lets DestroyPending drop the entry
  // if the object is gone by then.
  timedDestroys_.push_back({Ref<Object>(object), time_.scaledTime + delaySeconds});
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->SetDestroyed();
  // Freed with the pending objects: the owner stays, only the component goes.
  destroyedComponents_.push_back(component);
}

// The mark goes on the topmost ancestor because UnloadScene looks at roots alone, so asking for a
// child keeps its whole tree.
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
  FindAllWithTag(tag, &out);
  return out;
}

void World::FindAllWithTag(std::string_view tag, std::vector<Object*>* out) const {
  out->clear();
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out->push_back(o.get());
}

std::size_t World::CountWithTag(std::string_view tag) const {
  std::size_t n = 0;
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) ++n;
  return n;
}

// For "Canvas/PauseButton" the slash is at 6: roots named "Canvas" are tried, and "PauseButton" is
// looked up below each. A root without that child does not end the search, since another may share
// its name.
Object* World::FindByPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroyed_ || o->transform.parent_ || o->Name() != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform.Find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// ---------------------------------------------------------------- activation

void World::Activate(Object* o, std::vector<Component*>& wakeList) {
  // Marks and collects without calling anything; the caller passes the list to WakeAndEnable once
  // the whole subtree is marked.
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
  // Walked by index because OnDisable may add a component, and a growing vector would invalidate
  // iterators.
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    scheduler_.StopRoutines(c);
    if (c->enableNotified_) {
      c->SetEnableNotified(false);
      SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
    }
  }
  for (Transform* child : o->transform.children_) Deactivate(&child->object());
}

// Brings activeInHierarchy_ in line with the object's own switch and its parent's state. Does
// nothing when they already agree, so repeated calls raise no extra callbacks.
void World::RefreshActive(Object* o) {
  if (o->world_ != this) return;
  bool parentActive = !o->transform.parent_ || o->transform.parent_->object().activeInHierarchy_;
  bool shouldBeActive = o->activeSelf_ && parentActive && !o->destroyed_;
  if (shouldBeActive == o->activeInHierarchy_) return;
  if (shouldBeActive) {
    auto wakeList = componentLists_.Take();
    Activate(o, *wakeList);
    WakeAndEnable(*wakeList);
  } else {
    Deactivate(o);
  }
}

void World::WakeAndEnable(std::vector<Component*>& list) {
  for (Component* c : list) WakeAndEnable(c);
}

void World::WakeAndEnable(Component* c) {
  // Checked per component, as an earlier Wake in the same list may have destroyed this one or
  // deactivated its object.
  if (c->destroyed_ || !c->object_->activeInHierarchy_) return;
  if (!c->woken_) {
    // Set before the call, so a Wake that leads back here does not run twice. It stays set when
    // Wake throws, so a failed Wake is not tried again.
    c->woken_ = true;
    // With a required field unset, the error is raised and logged in place of Wake, which could
    // otherwise run into the empty field.
    if (const FieldInfo* missing = index_.MissingRequiredField(c)) {
      SafeCall(c, "Wake", [c, missing] { c->ThrowNotSet(missing->name); });
    } else {
      SafeCall(c, "Wake", [c] { c->Wake(); });
    }
  }
  // All conditions are read again because Wake may have disabled or destroyed the component.
  // enableNotified_ pairs the calls: OnDisable follows only where OnEnable was sent.
  if (c->enabled_ && !c->enableNotified_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
    c->SetEnableNotified(true);
    SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
    QueueStart(c);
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
    // A component not yet woken is left alone here; WakeAndEnable sends its OnEnable right after
    // its Wake.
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

// Start runs once in a component's life, so switching it off and on again queues nothing after
// that. startQueued_ keeps it from standing in the list twice.
void World::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStarts_.push_back(c);
}

void World::RunPendingStarts() {
  if (pendingStarts_.empty()) return;
  // Starts queued by these starts wait in the emptied list for the next round.
  startsRunning_.swap(pendingStarts_);
  for (Component* c : startsRunning_) {
    // Cleared before the checks, so a component skipped for being disabled can be queued again by
    // its next enabling.
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->enableNotified_) continue;  // queued again when enabled
    c->SetStarted();
    SafeCall(c, "Start", [c] { c->Start(); });
  }
  startsRunning_.clear();
}

// ---------------------------------------------------------------- destruction

void World::DestroyPending() {
  std::erase_if(timedDestroys_, [this](const TimedDestroy& t) {
    Object* o = t.object.get();
    if (!o) return true;
    // The epsilon absorbs rounding in the summed frame times, which could otherwise hold a due
    // object for one more frame.
    if (time_.scaledTime + kTimeEpsilon < t.due) return false;
    MarkDestroyed(o);
    return true;
  });
  while (!destroyQueue_.empty() || !destroyedComponents_.empty()) {
    auto objectsLease = objectLists_.Take();
    auto componentsLease = componentLists_.Take();
    auto dyingLease = componentLists_.Take();
    std::vector<Object*>& objects = *objectsLease;
    std::vector<Component*>& components = *componentsLease;
    std::vector<Component*>& dying = *dyingLease;
    objects.swap(destroyQueue_);
    components.swap(destroyedComponents_);
    for (Object* o : objects)
      for (auto& c : o->components_) dying.push_back(c.get());
    for (Component* c : components) dying.push_back(c);
    // Every OnDisable of the round comes before the first OnDestroy. A component destroyed on its
    // own and then with its object is in the list twice; clearing the flags before the calls keeps
    // it from hearing them twice.
    for (Component* c : dying) {
      scheduler_.StopRoutines(c);
      if (c->enableNotified_) {
        c->SetEnableNotified(false);
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
    for (Component* c : dying) {
      // A component that never woke gets no OnDestroy, so OnDestroy can count on Wake having been
      // attempted.
      if (c->woken_) {
        c->woken_ = false;
        SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
      }
    }
    // Lists must forget the components before they are freed.
    for (Component* c : dying) index_.Remove(c);
    index_.Compact();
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
      // A surviving parent must forget the child before it is freed, or its children_ would keep a
      // dangling pointer. When the parent dies too, the link needs no care.
      if (o->transform.parent_ && !o->transform.parent_->object().destroyed_) {
        std::erase(o->transform.parent_->children_, &o->transform);
        o->transform.parent_ = nullptr;
      }
    }
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyed_; });
  }
  scheduler_.DropCallsOfTheGone();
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

// Only notes the request, so the caller's scene stays intact for the rest of the frame. A later
// request replaces an earlier one, and a negative index leaves nothing to load.
void World::LoadSceneAsync(int buildIndex) {
  pendingSceneLoad_ = buildIndex;
}

void World::UnloadScene() {
  // Services are told first, while the old objects still exist.
  for (auto& s : services_) s->SceneUnloading();
  for (auto& o : objects_) {
    if (o->transform.parent_) continue;
    if (!o->survivesLoad_) MarkDestroyed(o.get());
  }
  DestroyPending();
}

void World::ReplaceScene(ObjectTree tree, SceneInfo info) {
  UnloadScene();
  // Set before adoption, so that a Wake in the new scene already sees it as the active one.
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
  // The new tree is built before the old scene is touched: on failure ReplaceScene is not reached
  // and the current objects stay. A scene missing from the build list still loads, with build
  // index -1.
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
  // An exception costs one component its call; it is logged and the loop goes on with the next.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (!c->running_) continue;
    try {
      (c->*Call)();
    } catch (const DataError& e) {
      LogException(c, what, e.what(), true);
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
  // A hitch of 0.5 s counts as 0.1 s, also for realTime; at time scale 0.5 scaledTime then moves
  // by 0.05. Negative lengths become 0.
  float dt = std::clamp(realDeltaSeconds, 0.0f, kMaxFrameTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.realTime += dt;
  time_.scaledTime += time_.deltaTime;

  // 1. input
  Input::BeginFrame();
  // By index, since a service may add another through GetService during the call.
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->PollInput();

  // 2. scene change
  if (pendingSceneLoad_ >= 0) {
    // Reset before loading, so a load requested by a waking object of the new scene is kept for
    // the next frame.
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
  scheduler_.RunDelayedCalls();
  scheduler_.RunRoutines();

  // 7. late update
  RunFrameCalls<&Component::LateUpdate>(lateUpdaters_, "LateUpdate");

  // 8. deferred destruction
  DestroyPending();
  // Done here, outside the frame loops, because shrinking a list while RunFrameCalls walks it
  // would upset its fixed pointer and count.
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

// Turns unscaled frame time into whole steps and carries the rest over: 0.04 s gives 2 steps of
// 1/60 s and leaves about 0.0067 s. The clamp in RunFrame bounds a frame to about 6 steps.
void World::RunPhysics(float realDt) {
  physicsAccumulator_ += realDt;
  int steps = 0;
  while (physicsAccumulator_ + 1e-7 >= kPhysicsBaseStep) {
    physicsAccumulator_ -= kPhysicsBaseStep;
    ++steps;
  }
  // The tolerance above can take a step slightly early and leave a tiny negative rest.
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
  for (int s = 0; s < steps; ++s) {
    // Tested at each step, since a PhysicsStep may pause the game. Steps already taken from the
    // accumulator are dropped, so unpausing brings no burst of them.
    if (time_.timeScale <= 0) break;  // a paused game stands still
    // Slow motion shortens the steps rather than making them fewer: at scale 0.5 each covers 1/120
    // s.
    const float length = kPhysicsBaseStep * time_.timeScale;
    RunFrameCalls<&Component::PhysicsStep>(physicsSteppers_, "PhysicsStep");
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->StepPhysics(length);
  }
}

void World::DeliverTriggerContact(Object* triggerObject, Collider2D& other) {
  if (!triggerObject || triggerObject->destroyed_ || !triggerObject->activeInHierarchy_) return;
  for (std::size_t i = 0; i < triggerObject->components_.size(); ++i) {
    // If a handler destroys the object, its remaining components are flagged as destroyed and the
    // check below skips them.
    Component* c = triggerObject->components_[i].get();
    // Disabled components hear contacts too; only frame and step calls wait for enabling.
    if (!c->woken_ || c->destroyed_) continue;
    SafeCall(c, "OnTriggerContact", [c, &other] { c->OnTriggerContact(other); });
  }
}

void World::LogException(const Component* c, const char* what, std::string_view message,
                         bool badData) {
  const std::string line = c ? Format("{0} ({1}.{2} on '{3}')", message, c->TypeName(), what,
                                      c->object_ ? c->object_->Path() : std::string("?"))
                             : Format("{0} ({1})", message, what);
  if (badData)
    Log::BadData(line);
  else
    Log::Error(line);
}

// ---------------------------------------------------------------- shorthands

Object* CreateObject(std::string_view name, Transform* parent) {
  // The shorthands use the current world without a check, so one must exist. During RunFrame it is
  // the world being run.
  return World::Current()->CreateObject(name, parent);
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

}  // namespace engine
