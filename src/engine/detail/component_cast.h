// SPDX-License-Identifier: MIT
#pragma once
/// dynamic_cast of a component, remembered per concrete class: looking a
/// component up by type (GetComponent) is done many times a frame, and a
/// failed dynamic_cast walks the whole class hierarchy comparing type names.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/component.h"

namespace engine {

namespace detail {

/// For one target type: the concrete classes seen so far and the pointer
/// adjustment from their Component part to the target (fixed per concrete
/// class), or kNotA. Open addressing over the type_info address; a full table
/// simply stops remembering.
class CastMemo {
 public:
  static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MAX;

  std::ptrdiff_t Find(const std::type_info* type) const {
    for (size_t i = Slot(type), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
      if (types_[i] == type) return offsets_[i];
      if (!types_[i]) return kUnknown;
    }
    return kUnknown;
  }
  void Add(const std::type_info* type, std::ptrdiff_t offset) {
    if (used_ >= kSlots * 3 / 4) return;
    size_t i = Slot(type);
    while (types_[i]) i = (i + 1) & (kSlots - 1);
    types_[i] = type;
    offsets_[i] = offset;
    ++used_;
  }

 private:
  static constexpr size_t kSlots = 64;
  static size_t Slot(const std::type_info* type) {
    return (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
  }
  const std::type_info* types_[kSlots] = {};
  std::ptrdiff_t offsets_[kSlots] = {};
  size_t used_ = 0;
};

}  // namespace detail

/// The same result as dynamic_cast<T*>(c), null for null.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  static thread_local detail::CastMemo memo;
  const std::type_info* type = &typeid(*c);
  const std::ptrdiff_t known = memo.Find(type);
  if (known == detail::CastMemo::kNotA) return nullptr;
  char* base = reinterpret_cast<char*>(c);
  if (known != detail::CastMemo::kUnknown) return reinterpret_cast<T*>(base + known);
  T* t = dynamic_cast<T*>(c);
  memo.Add(type,
           t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - base : detail::CastMemo::kNotA);
  return t;
}

}  // namespace engine
