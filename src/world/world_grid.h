// SPDX-License-Identifier: MIT
#pragma once
/// Cell numbers of the world's grids: a coordinate over a cell extent, rounded
/// toward minus infinity.

#include <cmath>
#include <cstdint>
#include <limits>

namespace contrail {

/// floor(coordinate / extent) as a cell number. A zero or broken extent gives
/// no meaningful cell; it maps to the clamped value instead of overflowing.
inline int32_t CellOf(float coordinate, float extent) {
  const float cell = std::floor(coordinate / extent);
  if (std::isnan(cell)) return 0;
  constexpr float lo = -2147483648.0f;
  constexpr float hi = 2147483648.0f;
  if (cell <= lo) return std::numeric_limits<int32_t>::min();
  if (cell >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(cell);
}

}  // namespace contrail
