// SPDX-License-Identifier: MIT
#pragma once
/// Spins an object about its own up axis at a steady rate: a look (a coin's
/// or a cloud's model, under the object that holds its collider), so a scene
/// that shows nothing never ticks it.

#include "engine/behaviour.h"
#include "engine/math.h"

namespace contrail {

class Rotator : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;

  /// Degrees per second.
  float RotationSpeed = 1.0f;

 protected:
  void OnFrame() override;

 private:
  // The frame step is almost always the same: its turn is made once.
  float stepDegrees_ = 0.0f;
  engine::Quat stepTurn_{1, 0, 0, 0};
  bool stepMade_ = false;

  ENGINE_COMPONENT(Rotator)
};

}  // namespace contrail
