// SPDX-License-Identifier: MIT
#pragma once
/// What the screen shows of moving bodies, apart from where the simulation
/// holds them: each body moved in the physics steps is drawn between its last
/// two steps, and the camera with its shake. Put in place just before a
/// drawing and taken back, exactly, right after it, so the game never sees it.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {

class CameraShaker;
class Scene;
class Transform;

class DrawnPoses {
 public:
  /// A jump longer than this in one step or since it (a body put somewhere
  /// new) is drawn where it ends, not swept across.
  static constexpr float kJump = 4.0f;

  /// Moves the drawn bodies (Transform::drawnBetweenSteps) to their drawn
  /// poses, and the shaker's object by its shake when the shaker only draws.
  void Apply(Scene& scene, const CameraShaker* shaker);
  /// Puts back every pose Apply changed, bit for bit.
  void Restore();

  /// The drawn pose of `t` (its local values) at `fraction` of the way from
  /// its last step's start to its end; false when it is drawn where it is.
  static bool Between(const Transform& t, uint64_t lastStep, float fraction, Vec3& position, Quat& rotation);
  /// Where the point at `t`'s origin is drawn, each transform up its chain
  /// taken at its drawn pose (a trail behind a drawn body follows it so).
  static Vec3 DrawnWorldPosition(const Transform& t, uint64_t lastStep, float fraction);

 private:
  struct Saved {
    Transform* transform;
    Vec3 position;
    Quat rotation;
    uint32_t version;
  };
  void Save(Transform& t);
  std::vector<Saved> saved_;
};

}  // namespace engine
