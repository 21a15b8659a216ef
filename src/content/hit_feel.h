// SPDX-License-Identifier: MIT
#pragma once
/// What the player feels of an explosion near the plane, drawn only: the
/// camera shakes (through CameraEffectsController, so the "Screen shake"
/// switch stills it) and the screen flashes, both by how near it went off;
/// the plane's own explosion at full strength. Nothing of it is traced, and
/// a scene that draws nothing never listens.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace contrail {
class CameraEffectsController;
class VisualEffectsController;
}  // namespace contrail

namespace contrail::content {

class HitFeel : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  /// Beyond this distance from the plane an explosion is not felt (the reach
  /// of the explosion's sound).
  static constexpr float kReach = 20.0f;
  /// How long a flash takes to fade, in seconds, and its strongest opacity.
  static constexpr float kFlashSeconds = 0.22f;
  static constexpr float kFlashOpacity = 0.55f;

  engine::SceneObject* plane = nullptr;
  CameraEffectsController* shake = nullptr;
  VisualEffectsController* effects = nullptr;

  /// 0 … 1: how strongly an explosion `distance` from the plane is felt.
  static float ShareAt(float distance);

  ENGINE_COMPONENT(HitFeel)

 protected:
  void OnStart() override;
  void OnDestroy() override;
  void OnGui() override;

 private:
  void Felt(engine::Vec3 where);

  engine::SpritePtr white_;
  double flashAt_ = -1.0;
  float flashShare_ = 0.0f;
};

}  // namespace contrail::content
