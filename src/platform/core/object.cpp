#include "platform/core/object.h"

#include <map>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {

// How many objects hold a live name.
struct ObjectName::Entry {
  const std::string* text = nullptr;  // the table's key
  int holders = 0;
};

namespace {

using NameTable = std::map<std::string, ObjectName::Entry, std::less<>>;

NameTable& Names() {
  static NameTable* names = new NameTable();  // never freed: objects may outlive statics
  return *names;
}

}  // namespace

ObjectName::ObjectName(std::string_view text) {
  NameTable& names = Names();
  auto it = names.find(text);
  if (it == names.end()) {
    it = names.emplace(std::string(text), Entry{}).first;
    it->second.text = &it->first;
  }
  entry_ = &it->second;
  ++entry_->holders;
}

ObjectName::ObjectName(const ObjectName& other) : entry_(other.entry_) {
  ++entry_->holders;
}

ObjectName& ObjectName::operator=(const ObjectName& other) {
  if (entry_ == other.entry_) return *this;
  ObjectName keep(other);
  std::swap(entry_, keep.entry_);
  return *this;
}

// A name stays in the table when its last holder goes: objects of the same names come and go
// all game long (goblins, shots, effects), and the next one then finds it without allocating.
ObjectName::~ObjectName() {
  --entry_->holders;
}

const std::string& ObjectName::Text() const {
  return *entry_->text;
}

Object::Object(std::string_view name) : name_(name) {
  handle_ = HandleTable::Acquire(this);
}

void* Object::operator new(std::size_t size) {
  return SmallPool::Allocate(size);
}

void Object::operator delete(void* p, std::size_t size) {
  SmallPool::Free(p, size);
}

Object::~Object() {
  // Components are destroyed while the object's handle is still held.
  components_.clear();
  HandleTable::Release(handle_);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_) world_->ActiveChanged(this);
}

std::string Object::Path() const {
  std::string path = Name();
  for (Transform* p = transform.Parent(); p; p = p->Parent())
    path = p->object().Name() + "/" + path;
  return path;
}

Component* Object::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  if (destroyed_) raw->SetDestroyed();
  components_.push_back(std::move(c));
  if (world_ && !destroyed_) {
    world_->RegisterComponent(raw);
    if (activeInHierarchy_) world_->WakeAndEnable(raw);
  }
  return raw;
}

void Object::SendMessage(std::string_view name, const Value& arg) {
  Value args[1] = {arg};
  if (CallOperation(*this, name, args) == 0)
    Log::Error(Format("Message {0} sent to '{1}' has no receiver", name, Path()));
}

void Object::HierarchyChanged() {
  if (world_) world_->HierarchyChanged(this);
}

}  // namespace engine
