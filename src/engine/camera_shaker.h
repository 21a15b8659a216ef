// SPDX-License-Identifier: MIT
#pragma once
/// Shakes the object it sits on (a camera, or the camera's parent) by smooth
/// noise: each shake fades in, then fades out, and the sum of the running
/// shakes offsets the object's local position and rotation from its rest pose.

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

/// The rest pose is the local pose when the first of a group of overlapping
/// shakes starts; when the last one ends the object is put back exactly there.
/// If something else places the object during a shake, that place becomes the
/// new rest pose. Shakes draw nothing from the shared random generator, so a
/// shake never changes what the game's own random draws give.
class CameraShaker : public Behaviour {
 public:
  /// Local position offset per unit of magnitude, along each axis.
  Vec3 positionInfluence{0.15f};
  /// Rotation offset in degrees per unit of magnitude (pitch, yaw, roll).
  Vec3 rotationInfluence{1.0f};
  bool shakeRotation = true;
  /// Scales every shake as it is applied; 0 keeps the object at rest (the
  /// player's reduced-motion choice). The shakes run on, so nothing else changes.
  float strength = 1.0f;
  /// The shake is only drawn (DrawnPoses puts it on the object for each
  /// drawing): the object itself stays at rest, so whatever the game reads
  /// from it (the camera's view of the field) never shakes.
  bool drawnOnly = false;

  /// Starts one shake: `magnitude` scales it, `roughness` is how fast it
  /// jitters (noise cycles per second), and it fades in over `fadeInTime` then
  /// out over `fadeOutTime` seconds (negative times count as 0).
  void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  /// Ends every shake now and puts the object back at rest.
  void StopAll();

  int ActiveShakeCount() const { return static_cast<int>(shakes_.size()); }
  /// The position offset applied this frame, in local space.
  Vec3 CurrentPositionOffset() const { return lastPositionOffset_; }
  /// The rotation offset applied this frame, after the local rotation.
  Quat CurrentRotationOffset() const { return lastRotationOffset_; }

  ENGINE_COMPONENT(CameraShaker)

 protected:
  void OnFrame() override;
  void OnDisable() override;

 private:
  struct Shake {
    float magnitude = 0.0f;
    float roughness = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float age = 0.0f;
    /// Where along the noise this shake reads, per axis; apart for every shake.
    float seed = 0.0f;
  };

  /// 0 … 1: rising over the fade-in, falling over the fade-out.
  static float Envelope(const Shake& s);
  void Restore();

  std::vector<Shake> shakes_;
  uint32_t shakeSerial_ = 0;
  Vec3 restPosition_{0.0f};
  Quat restRotation_{1, 0, 0, 0};
  // What the shaker last wrote, to notice moves made by others.
  Vec3 writtenPosition_{0.0f};
  Quat writtenRotation_{1, 0, 0, 0};
  Vec3 lastPositionOffset_{0.0f};
  Quat lastRotationOffset_{1, 0, 0, 0};
  bool rotationWritten_ = false;
};

}  // namespace engine
