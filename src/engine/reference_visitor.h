// SPDX-License-Identifier: MIT
#pragma once
/// The one place where a component names the references it holds, so that
/// cloning can remap references that point inside the cloned template.

#include <algorithm>
#include <functional>
#include <type_traits>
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

/// The parts of one template and where each went in its clone: filled while
/// the clone is made, then sorted once and looked up while references are
/// remapped. The scene keeps one for every clone, so its room is reused.
class CloneMap {
 public:
  void Clear() { entries_.clear(); }
  /// Each address of the template is listed once.
  void Add(const void* original, CloneTarget target) { entries_.push_back(Entry{original, target}); }
  /// Readies the lookups once every part has been added.
  void Seal() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return std::less<const void*>()(a.original, b.original);
    });
  }
  /// Where `original` went, or null for an address outside the template.
  const CloneTarget* Find(const void* original) const {
    auto it = std::lower_bound(
        entries_.begin(), entries_.end(), original,
        [](const Entry& e, const void* key) { return std::less<const void*>()(e.original, key); });
    return it != entries_.end() && it->original == original ? &it->target : nullptr;
  }

 private:
  struct Entry {
    const void* original;
    CloneTarget target;
  };
  std::vector<Entry> entries_;
};

class ReferenceVisitor {
 public:
  explicit ReferenceVisitor(const CloneMap& map) : map_(map) {}

  /// A reference to a scene object or a component, by the address it holds
  /// (the type may be incomplete here).
  template <class T>
  void operator()(T*& ref) {
    if (!ref) return;
    if (const CloneTarget* target = map_.Find(static_cast<const void*>(ref)))
      ref = static_cast<T*>(target->mostDerived);
  }

  /// A reference held through an interface that a component implements
  /// alongside its component base (a `Movement*` into an engine).
  template <class T>
  void Interface(T*& ref) {
    static_assert(std::is_polymorphic_v<T>, "interfaces are polymorphic");
    if (!ref) return;
    const CloneTarget* target = map_.Find(dynamic_cast<const void*>(ref));
    if (target && target->component) {
      if (auto* cast = dynamic_cast<T*>(target->component)) ref = cast;
    }
  }

  template <class T>
  void operator()(std::vector<T*>& refs) {
    for (auto& r : refs) (*this)(r);
  }

  /// Handlers are bound to their receiver's complete object.
  template <class... A>
  void operator()(Delegate<A...>& d) {
    if (const CloneTarget* target = map_.Find(d.Receiver())) d.RebindReceiver(target->mostDerived);
  }

  template <class... A>
  void operator()(MulticastDelegate<A...>& m) {
    m.ForEachHandler([this](Delegate<A...>& d) { (*this)(d); });
  }

 private:
  const CloneMap& map_;
};

}  // namespace engine
