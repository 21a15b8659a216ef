// SPDX-License-Identifier: MIT
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/scene.h"

namespace engine {

// Keeps an object's place in the tree and its effective active state, and reports to the scene
// what concerns behaviours. The transform goes into slot 0 at construction, which lookups and
// cloning count on. SetActive and SetParent both end in RefreshActiveInHierarchy, which walks down
// only where the state changed.
SceneObject::SceneObject(Scene& scene, std::string name, bool live)
    : scene_(&scene), name_(std::move(name)), live_(live) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->object_ = this;
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> c, uint8_t hooks) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    b->hooks_ = hooks;  // a template's behaviours hand theirs on to their clones
    // A template's behaviours stay unregistered, so the scene's loops never meet them.
    if (live_) scene_->RegisterBehaviour(*b);
  }
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  RefreshActiveInHierarchy(parentActive);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = live_ && !destroyed_ && parentActive && activeSelf_;
  // Children depend on this object only through this state, so an unchanged one ends the walk.
  // Switching on a child of an inactive parent thus calls no hook.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Parents hear the change before their children, as a hierarchy walk would.
  scene_->OnHierarchyActiveChanged(*this);
  // By index, since a hook may add children and move the storage.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActiveInHierarchy(now);
}

void SceneObject::SetParent(SceneObject* parent) {
  if (parent == parent_) return;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_->parent_ = parent_ ? parent_->transform_ : nullptr;
  ++GetTransform().version_;
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
  for (auto* ch : children_) {
    if (ch->name_ == name) return ch;
    if (auto* f = ch->FindChild(name)) return f;
  }
  return nullptr;
}

}  // namespace engine
