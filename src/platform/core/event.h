// Multicast events with snapshot semantics:
// - a raise calls, in order, the listeners present when it began; one added during a raise
//   is first called by the next raise;
// - one removed during a raise is not called again;
// - adding a listener twice adds it twice; removing takes out one matching entry (the last
//   one); removing an absent listener does nothing;
// - a listener bound to a component is skipped, and dropped, once that component is destroyed.
// Identity for removal is target + member function, so Remove(this, &Hud::OnKill) removes
// exactly what Add(this, &Hud::OnKill) added. Exceptions thrown by a listener propagate to
// whoever raised the event (the engine's call boundary logs them).
// Scene data may bind calls to an event field (platform/data/event_binding.h): they belong to
// the event's configuration, so unlike code listeners they are kept by a copy (a template
// copy), and a raise runs them first, before the code listeners.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/pool.h"

namespace engine {

// True while the component behind the handle exists and has not been destroyed.
bool ComponentAlive(Handle h);
Handle ComponentHandle(const Component* c);

using ListenerId = std::uint64_t;

// Listeners set in scene data; the data layer implements it.
class EventBinding {
 public:
  virtual ~EventBinding() = default;
  virtual std::unique_ptr<EventBinding> Clone() const = 0;
  virtual void Run() const = 0;
};

// What every event shares, whatever its arguments: the calls bound in scene data.
class EventBase {
 public:
  EventBase() = default;
  EventBase(const EventBase& other)
      : binding_(other.binding_ ? other.binding_->Clone() : nullptr) {}
  EventBase& operator=(const EventBase& other) {
    if (this != &other) binding_ = other.binding_ ? other.binding_->Clone() : nullptr;
    return *this;
  }
  EventBinding* Binding() const { return binding_.get(); }
  void SetBinding(std::unique_ptr<EventBinding> binding) { binding_ = std::move(binding); }

 protected:
  ~EventBase() = default;
  void RunBinding() const {
    if (binding_) binding_->Run();
  }

 private:
  std::unique_ptr<EventBinding> binding_;
};

template <class... Args>
class Event : public EventBase {
 public:
  Event() = default;
  // A copy (an object copied from a template) starts with no code listeners of its own; it
  // keeps the calls bound in data.
  Event(const Event& other) : EventBase(other) {}
  Event& operator=(const Event& other) {
    EventBase::operator=(other);
    return *this;
  }

  template <class C, class R, class... P>
  ListenerId Add(C* target, R (C::*fn)(P...)) {
    Entry e = MakeEntry(target, fn);
    // Called through a plain function that reads the member back: nothing to allocate.
    e.thunk = [](const Entry& self, Args... a) {
      R (C::*member)(P...);
      std::memcpy(&member, self.member.data(), sizeof member);
      (static_cast<C*>(const_cast<void*>(self.target))->*member)(a...);
    };
    return Push(std::move(e));
  }

  // A listener without a removable identity other than the returned id.
  ListenerId Add(std::function<void(Args...)> fn) {
    Entry e;
    e.call = std::move(fn);
    return Push(std::move(e));
  }

  // A listener that reads as bound to `owner`: skipped once that component is destroyed.
  ListenerId Add(const Component* owner, std::function<void(Args...)> fn) {
    Entry e;
    e.owner = ComponentHandle(owner);
    e.call = std::move(fn);
    return Push(std::move(e));
  }

  template <class C, class R, class... P>
  void Remove(C* target, R (C::*fn)(P...)) {
    Entry key = MakeEntry(target, fn);
    RemoveWhere([&](const Entry& e) { return e.SameIdentity(key); });
  }

  void Remove(ListenerId id) {
    RemoveWhere([&](const Entry& e) { return e.id == id; });
  }

  void Raise(Args... args) {
    const std::size_t n = entries_.size();
    ++raising_;
    struct Guard {
      Event* e;
      ~Guard() {
        if (--e->raising_ == 0) e->Settle();
      }
    } guard{this};
    RunBinding();
    for (std::size_t i = 0; i < n; ++i) {
      Entry& e = entries_[i];
      if (e.dead) continue;
      if (e.owner && !ComponentAlive(e.owner)) {
        e.dead = true;
        dirty_ = true;
        continue;
      }
      if (e.thunk)
        e.thunk(e, args...);
      else
        e.call(args...);
    }
  }

  // Live listeners, including those added during a raise in progress.
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
      if (!e.dead && (!e.owner || ComponentAlive(e.owner))) ++n;
    for (const Entry& e : pending_)
      if (!e.dead && (!e.owner || ComponentAlive(e.owner))) ++n;
    return n;
  }

  void Clear() {
    if (raising_) {
      for (Entry& e : entries_) e.dead = true;
      pending_.clear();
      dirty_ = true;
    } else {
      entries_.clear();
      pending_.clear();
    }
  }

 private:
  struct Entry {
    ListenerId id = 0;
    Handle owner;
    const void* target = nullptr;
    std::array<unsigned char, 16> member{};
    bool hasMember = false;
    bool dead = false;
    void (*thunk)(const Entry&, Args...) = nullptr;  // member listeners
    std::function<void(Args...)> call;               // the others
    bool SameIdentity(const Entry& o) const {
      return hasMember && o.hasMember && target == o.target && member == o.member;
    }
  };

  template <class C, class R, class... P>
  static Entry MakeEntry(C* target, R (C::*fn)(P...)) {
    static_assert(sizeof(fn) <= 16, "member function pointer too large");
    Entry e;
    e.target = static_cast<const void*>(target);
    std::memcpy(e.member.data(), &fn, sizeof fn);
    e.hasMember = true;
    if constexpr (std::is_base_of_v<Component, C>) e.owner = ComponentHandle(target);
    return e;
  }

  ListenerId Push(Entry e) {
    e.id = NextId();
    ListenerId id = e.id;
    if (raising_) {
      pending_.push_back(std::move(e));
    } else {
      entries_.push_back(std::move(e));
    }
    return id;
  }

  template <class Pred>
  void RemoveWhere(Pred pred) {
    for (std::size_t i = pending_.size(); i-- > 0;) {
      if (!pending_[i].dead && pred(pending_[i])) {
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
    for (std::size_t i = entries_.size(); i-- > 0;) {
      if (!entries_[i].dead && pred(entries_[i])) {
        if (raising_) {
          entries_[i].dead = true;
          dirty_ = true;
        } else {
          entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
  }

  void Settle() {
    if (dirty_) {
      std::erase_if(entries_, [](const Entry& e) { return e.dead; });
      dirty_ = false;
    }
    if (!pending_.empty()) {
      for (Entry& e : pending_) entries_.push_back(std::move(e));
      pending_.clear();
    }
  }

  static ListenerId NextId() {
    static ListenerId next = 0;
    return ++next;
  }

  // From the small pool: the events of template copies come and go with them.
  PoolVector<Entry> entries_;
  PoolVector<Entry> pending_;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
