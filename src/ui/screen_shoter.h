// SPDX-License-Identifier: MIT
#pragma once
/// A developer's tool: the S key writes a screenshot into the game's data
/// folder, numbered from 0 at every launch.

#include <cstdint>

#include "engine/behaviour.h"

namespace contrail {

class ScreenShoter : public engine::Behaviour {
 public:
  /// Number of the next screenshot; an earlier launch's files are overwritten from 0 on.
  static inline thread_local int32_t currentNumber = 0;

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(ScreenShoter)
};

}  // namespace contrail
