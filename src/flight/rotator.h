#pragma once
/// Spins an object about its own up axis at a steady rate.

#include "engine/behaviour.h"
#include "engine/math.h"

namespace contrail {

class Rotator : public engine::Behaviour {
 public:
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
