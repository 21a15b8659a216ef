#pragma once
/// The one place where a component names the references it holds, so that
/// cloning can remap references that point inside the cloned template.

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"

namespace engine {

class SceneObject;

/// Where a part of the template went in the clone. Keys of the map are the
/// template parts' most-derived addresses, so a reference held through an
/// interface (a `Movement*` into an engine component) is found too.
struct CloneTarget {
  void* mostDerived = nullptr;     // the clone's object or component
  Component* component = nullptr;  // null for scene objects
};
using CloneMap = std::unordered_map<const void*, CloneTarget>;

class ReferenceVisitor {
 public:
  explicit ReferenceVisitor(const CloneMap& map) : map_(map) {}

  template <class T>
  void operator()(T*& ref) {
    if (!ref) return;
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, SceneObject>) {
      if (auto it = map_.find(static_cast<const void*>(ref)); it != map_.end())
        ref = static_cast<T*>(it->second.mostDerived);
    } else if constexpr (std::is_polymorphic_v<U>) {
      auto it = map_.find(dynamic_cast<const void*>(ref));
      if (it != map_.end() && it->second.component) {
        if (auto* cast = dynamic_cast<T*>(it->second.component)) ref = cast;
      }
    } else {
      if (auto it = map_.find(static_cast<const void*>(ref)); it != map_.end())
        ref = static_cast<T*>(it->second.mostDerived);
    }
  }

  template <class T>
  void operator()(std::vector<T*>& refs) {
    for (auto& r : refs) (*this)(r);
  }

  /// Handlers are bound to their receiver's complete object.
  template <class... A>
  void operator()(Delegate<A...>& d) {
    auto it = map_.find(d.Receiver());
    if (it != map_.end()) d.RebindReceiver(it->second.mostDerived);
  }

  template <class... A>
  void operator()(MulticastDelegate<A...>& m) {
    m.ForEachHandler([this](Delegate<A...>& d) { (*this)(d); });
  }

 private:
  const CloneMap& map_;
};

}  // namespace engine
