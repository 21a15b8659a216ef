// SPDX-License-Identifier: MIT
#pragma once
/// One kind of field object (clouds, coins, pickups): how many, how often, on
/// which grid, how far out and how high, and how many are in the field now.

#include <cstdint>

#include "core/gameplay_object_type.h"
#include "engine/math.h"

namespace contrail {

/// A plain value record, edited by designers in a list; a record of all zeros
/// stands for "no such kind".
struct SpawnData {
  GameplayObjectType type = static_cast<GameplayObjectType>(0);
  int32_t maxCount = 0;
  /// Seconds between two cycles of the kind's placing routine.
  float timeBetweenSpawns = 0.0f;
  /// Cell extent along world X (x) and along world Z (y).
  engine::Vec2 tileSize{0.0f, 0.0f};
  /// Distance from the plane at which an object of this kind is taken back.
  float maxDistanceFromPlayer = 0.0f;
  float minYforNextObject = 0.0f;
  float maxYforNextObject = 0.0f;
  float minScale = 0.0f;
  float maxScale = 0.0f;
  /// Ring of placement in cells: at least 3 × radius from the centre cell, at
  /// most 4 × radius − 1 along each axis.
  int32_t radius = 0;

  /// Objects of this kind in the field right now (zero in designer data).
  int32_t Count() const { return _count; }
  void SetCount(int32_t count) { _count = count; }

 private:
  int32_t _count = 0;
};

}  // namespace contrail
