// A field that names a template, written {"template": "Projectile_Pellet"} or null. Light on
// purpose: component headers hold these without pulling in the loader or a data format.
// Copies are made with Instantiate (platform/data/loader.h).
#pragma once

namespace engine {

class Template;  // a loaded template (platform/data/loader.h)

class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(const Template* t) : template_(t) {}
  const Template* get() const { return template_; }
  const Template* operator->() const { return template_; }
  explicit operator bool() const { return template_ != nullptr; }
  bool operator==(const TemplateRef& o) const { return template_ == o.template_; }

 private:
  const Template* template_ = nullptr;
};

}  // namespace engine
