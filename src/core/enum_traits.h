// SPDX-License-Identifier: MIT
#pragma once
/// Facts about an enumeration of the game that generic code (the bus, the data
/// repository, traces) needs: its name, and the stored text of its values.

#include <cstdint>
#include <string>
#include <type_traits>

namespace contrail {

/// Specialised next to every enumeration of the game with `Name()` (the
/// enumeration's own name, as traces print it) and `Count()` (its members are
/// numbered 0 … Count() − 1).
template <class E>
struct EnumTraits {};

/// The text that stands for `value` wherever it is stored or printed: the
/// member's name, or the decimal number for a value that names no member (a
/// designer may key data by a number past the end of the list).
template <class E>
std::string EnumKeyText(E value) {
  const char* name = ToString(value);
  if (name != nullptr && name[0] != '\0') return name;
  return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}

}  // namespace contrail
