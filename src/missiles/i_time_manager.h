// SPDX-License-Identifier: MIT
#pragma once
/// The game time as the missile spawner sees it (the survive time).

namespace contrail {

class ITimeManager {
 public:
  virtual ~ITimeManager() = default;
  virtual float GetGameTime() = 0;
};

}  // namespace contrail
