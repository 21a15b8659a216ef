#pragma once
/// The one place where a component names the references it holds, so that
/// cloning can remap references that point inside the cloned template.

#include <unordered_map>
#include <vector>

#include "engine/delegate.h"

namespace engine {

/// Maps addresses of the template's objects and components to the clone's.
class ReferenceVisitor {
 public:
  explicit ReferenceVisitor(const std::unordered_map<const void*, void*>& map) : map_(map) {}

  template <class T>
  void operator()(T*& ref) {
    if (!ref) return;
    auto it = map_.find(static_cast<const void*>(ref));
    if (it != map_.end()) ref = static_cast<T*>(it->second);
  }

  template <class T>
  void operator()(std::vector<T*>& refs) {
    for (auto& r : refs) (*this)(r);
  }

  template <class... A>
  void operator()(Delegate<A...>& d) {
    auto it = map_.find(d.Receiver());
    if (it != map_.end()) d.RebindReceiver(it->second);
  }

  template <class... A>
  void operator()(MulticastDelegate<A...>& m) {
    m.ForEachHandler([this](Delegate<A...>& d) { (*this)(d); });
  }

 private:
  const std::unordered_map<const void*, void*>& map_;
};

}  // namespace engine
