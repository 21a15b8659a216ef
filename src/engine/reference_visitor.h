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

/// Where a part of the template went in the clone. A component is listed under
/// its complete object's address, and under its component base's address when
/// that differs, mapping to the clone's matching address.
struct CloneTarget {
  void* mostDerived = nullptr;     // the clone's object or component
  Component* component = nullptr;  // null for scene objects
};
using CloneMap = std::unordered_map<const void*, CloneTarget>;

class ReferenceVisitor {
 public:
  explicit ReferenceVisitor(const CloneMap& map) : map_(map) {}

  /// A reference to a scene object or a component, by the address it holds
  /// (the type may be incomplete here).
  template <class T>
  void operator()(T*& ref) {
    if (!ref) return;
    if (auto it = map_.find(static_cast<const void*>(ref)); it != map_.end())
      ref = static_cast<T*>(it->second.mostDerived);
  }

  /// A reference held through an interface that a component implements
  /// alongside its component base (a `Movement*` into an engine).
  template <class T>
  void Interface(T*& ref) {
    static_assert(std::is_polymorphic_v<T>, "interfaces are polymorphic");
    if (!ref) return;
    auto it = map_.find(dynamic_cast<const void*>(ref));
    if (it != map_.end() && it->second.component) {
      if (auto* cast = dynamic_cast<T*>(it->second.component)) ref = cast;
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
