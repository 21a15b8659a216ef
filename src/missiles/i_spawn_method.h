// SPDX-License-Identifier: MIT
#pragma once
/// Where and what to spawn: picks a record from a list and a world position for it.

#include <vector>

#include "engine/math.h"

namespace contrail {

template <class T>
class ISpawnMethod {
 public:
  virtual ~ISpawnMethod() = default;
  virtual engine::Vec3 GetSpawnPosition(const T& spawnData) = 0;
  virtual T SelectSpawnData(const std::vector<T>& spawnObjectDatas) = 0;
};

}  // namespace contrail
