#pragma once
/// Spins an object about its own up axis at a steady rate.

#include "engine/behaviour.h"

namespace contrail {

class Rotator : public engine::Behaviour {
 public:
  /// Degrees per second.
  float RotationSpeed = 1.0f;

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(Rotator)
};

}  // namespace contrail
