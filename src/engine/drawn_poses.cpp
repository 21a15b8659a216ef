// SPDX-License-Identifier: MIT
#include "engine/drawn_poses.h"

#include "engine/camera_shaker.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

// Writes blended poses into the transforms themselves for the length of a drawing, then puts the
// simulated ones back. Apply asks Between for the pose of each active body, saves the current one
// and overwrites it, and adds the camera's shake last. Restore has to run before the next Apply,
// which empties the saved list and would take the drawn values for the real ones.
// DrawnWorldPosition blends through Between too but changes nothing.
bool DrawnPoses::Between(const Transform& t, uint64_t lastStep, float fraction, Vec3& position,
                         Quat& rotation) {
  if (!t.drawnBetweenSteps || t.stepNoted_ != lastStep || lastStep == 0) return false;
  const Vec3 stepMove = t.stepToPosition_ - t.stepFromPosition_;
  const Vec3 sinceStep = t.localPosition_ - t.stepToPosition_;
  // Lengths are compared squared: a move of 5 gives 25 against 16 and is not blended, while one of
  // exactly 4 still is.
  if (glm::dot(stepMove, stepMove) > kJump * kJump || glm::dot(sinceStep, sinceStep) > kJump * kJump)
    return false;
  // The pose one step behind the game's clock, which lies between two poses
  // the simulation has reached; what a frame hook moved since the step
  // (the rig's blend between views) stays in.
  const float behind = 1.0f - fraction;
  // For a step from 0 to 2 at fraction 0.25, behind is 0.75 and the result 2 - 1.5 = 0.5; had a
  // hook since moved it to 2.1, 0.6.
  position = t.localPosition_ - behind * stepMove;
  rotation = t.localRotation_;
  // A rotation changed since the step fails this exact comparison and is drawn as it stands,
  // unblended.
  if (t.localRotation_ == t.stepToRotation_ && !(t.stepFromRotation_ == t.stepToRotation_))
    rotation = glm::normalize(glm::slerp(t.stepFromRotation_, t.stepToRotation_, fraction));
  return true;
}

Vec3 DrawnPoses::DrawnWorldPosition(const Transform& t, uint64_t lastStep, float fraction) {
  Vec3 point(0.0f);
  for (const Transform* x = &t; x; x = x->Parent()) {
    Vec3 position = x->localPosition_;
    Quat rotation = x->localRotation_;
    // The result can be ignored: on false Between leaves both outputs untouched, so the local pose
    // set above stands.
    Between(*x, lastStep, fraction, position, rotation);
    point = position + rotation * (x->localScale_ * point);
  }
  return point;
}

void DrawnPoses::Save(Transform& t) {
  saved_.push_back({&t, t.localPosition_, t.localRotation_, t.version_});
}

void DrawnPoses::Apply(Scene& scene, const CameraShaker* shaker) {
  saved_.clear();
  const uint64_t lastStep = scene.PhysicsStepCount();
  const float fraction = scene.StepFraction();
  for (SceneObject* obj : scene.Objects()) {
    Transform& t = obj->GetTransform();
    if (!t.drawnBetweenSteps || !obj->ActiveInHierarchy()) continue;
    Vec3 position;
    Quat rotation;
    if (!Between(t, lastStep, fraction, position, rotation)) continue;
    Save(t);
    t.localPosition_ = position;
    t.localRotation_ = rotation;
  }
  if (shaker && shaker->drawnOnly && shaker->ActiveShakeCount() > 0 && shaker->ObjectPtr() &&
      shaker->Object().ActiveInHierarchy()) {
    Transform& t = shaker->GetTransform();
    // If the loop above already moved this transform, this second entry holds its blended pose,
    // and the shake goes on top of that.
    Save(t);
    t.localPosition_ += shaker->CurrentPositionOffset();
    t.localRotation_ = glm::normalize(t.localRotation_ * shaker->CurrentRotationOffset());
  }
}

void DrawnPoses::Restore() {
  // Last saved first: a transform saved twice ends with its first values.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    it->transform->localPosition_ = it->position;
    it->transform->localRotation_ = it->rotation;
    it->transform->version_ = it->version;
  }
  saved_.clear();
}

}  // namespace engine
