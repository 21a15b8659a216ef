// SPDX-License-Identifier: MIT
#pragma once
/// An entity of the scene: name, tag, physics layer, active flag, a place in
/// the hierarchy and the components attached to it.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/detail/behaviour_hooks.h"
#include "engine/detail/component_cast.h"
#include "engine/transform.h"

namespace engine {

class Scene;
class Behaviour;

/// Owned by its scene (a root) or by its parent. Live objects take part in the
/// frame loop; templates (the designer's prefabs) hold data only and are cloned.
class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name, bool live);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  /// The object's own active flag.
  bool ActiveSelf() const { return activeSelf_; }
  /// True when this object and every parent are active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Switches the object on or off; behaviours hear enable and disable as the
  /// hierarchy's state changes, and deactivation ends their timed routines.
  void SetActive(bool active);

  bool IsLive() const { return live_; }
  bool IsDestroyed() const { return destroyed_; }
  /// Creation order in the scene; trigger events are ordered by it.
  uint64_t Id() const { return id_; }
  Scene& GetScene() const { return *scene_; }

  Transform& GetTransform() const { return *transform_; }
  SceneObject* Parent() const { return parent_; }
  const std::vector<SceneObject*>& Children() const { return children_; }
  /// Re-parents, keeping local values (not the world pose).
  void SetParent(SceneObject* parent);
  /// First child (depth first, this object excluded) named `name`, or null.
  SceneObject* FindChild(const std::string& name) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  /// A behaviour added here is called only for the per-frame hooks its class
  /// T overrides (see Behaviour).
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Attach(std::move(c), detail::HookProbe::OverriddenBy<T>());
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (size_t i = FirstCandidate<T>(); i < components_.size(); ++i)
      if (auto* t = ComponentCast<T>(components_[i].get())) return t;
    return nullptr;
  }

  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (size_t i = FirstCandidate<T>(); i < components_.size(); ++i)
      if (auto* t = ComponentCast<T>(components_[i].get())) out.push_back(t);
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }

  /// This object first, then its children depth first; inactive children are
  /// skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_) {
      if (!includeInactive && !ch->ActiveSelf()) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    GetComponents(out);
    for (auto* ch : children_) {
      if (!includeInactive && !ch->ActiveSelf()) continue;
      ch->GetComponentsInChildren(out, includeInactive);
    }
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }

 private:
  friend class Scene;
  /// The transform comes first and is final: a lookup of a type it is not
  /// starts after it.
  template <class T>
  static constexpr size_t FirstCandidate() {
    return std::is_base_of_v<std::remove_cv_t<T>, Transform> ? 0 : 1;
  }
  void Attach(std::unique_ptr<Component> c, uint8_t hooks);
  void RefreshActiveInHierarchy(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool live_;
  bool destroyed_ = false;
  uint64_t id_ = 0;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
};

}  // namespace engine
