// SPDX-License-Identifier: MIT
#pragma once
/// Shakes the camera once with designer-set strength, through the scene's
/// camera shaker.

#include "engine/behaviour.h"

namespace contrail {

class CameraEffectsController : public engine::Behaviour {
 public:
  float Magnitude = 2.0f;
  float Roughness = 10.0f;
  /// Seconds the shake takes to die away; it starts at full strength.
  float FadeOutTime = 5.0f;

  /// One shake; bound in the scene wherever a shake is wanted.
  void ShakeCamera();
  /// One shake of `share` (0 … 1) of that strength and length: an explosion
  /// farther off shakes the camera less.
  void ShakeCamera(float share);

  ENGINE_COMPONENT(CameraEffectsController)
};

}  // namespace contrail
