#include "platform/core/object.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace engine {

Object::Object(std::string name) : name_(std::move(name)) {
  handle_ = HandleTable::Acquire(this);
}

Object::~Object() {
  components_.clear();
  HandleTable::Release(handle_);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_) world_->ActiveChanged(this);
}

std::string Object::Path() const {
  std::string path = name_;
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
    if (activeInHierarchy_) {
      std::vector<Component*> list{raw};
      world_->WakeAndEnable(list);
    }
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
