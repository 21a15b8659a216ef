// SPDX-License-Identifier: MIT
#pragma once
/// A missile's homing: samples the target's position into a short first-in,
/// first-out queue and steers the missile's engine toward the oldest sample,
/// the point where the target was a moment ago.

#include <cstdint>
#include <vector>

#include "core/poolable.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

namespace contrail {

class Engine;

/// The pools start the guidance when they hand the missile out (OnObtain) and
/// stop it when they take it back (OnFree, Pause); a destroyed missile pauses.
class FollowTargetTask : public engine::Behaviour, public Poolable {
 public:
  FollowTargetTask() = default;
  FollowTargetTask(const FollowTargetTask& other);

  /// The missile's own flight engine.
  Engine* engine = nullptr;
  /// What to chase (the plane); clones keep the template's target.
  engine::SceneObject* target = nullptr;
  /// The most samples the queue keeps; the aim is the oldest of them.
  int32_t MaxPositionsQueueLength = 5;
  /// Seconds between two samples.
  float updateRate = 0.03f;

  /// Whether the missile steers at all.
  bool isMovable = true;

  /// The sampling routine: one sample at once, then one per updateRate.
  engine::Routine TrackPosition();
  /// Stops sampling, forgets the samples and switches the engine off (speed 0).
  void Pause();

  void ResetDefault() override;
  void OnFree() override;
  void OnObtain() override;

  /// Samples held now, oldest first.
  int32_t QueuedCount() const { return static_cast<int32_t>(count); }
  /// The sample at `index` (0 is the oldest, the aim point).
  engine::Vec3 QueuedPosition(int32_t index) const;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(engine);
    v(target);
    v(rb);
    v(rigidBodyTransform);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnDestroy() override;

 private:
  void Enqueue(const engine::Vec3& position);
  void PopFront();
  void ClearQueue() { head = count = 0; }
  void StopTracking();
  void OnOwnObjectGone(engine::SceneObject* obj);
  void Listen(bool isSubscribing);

  engine::Rigidbody* rb = nullptr;
  engine::Transform* rigidBodyTransform = nullptr;
  // The queue as a ring over storage that grows only when the length setting
  // does, so sampling allocates nothing in play.
  std::vector<engine::Vec3> positionsQueue;
  size_t head = 0;
  size_t count = 0;
  engine::RoutineId trackRoutine = 0;
  bool listening = false;

  ENGINE_COMPONENT(FollowTargetTask)
};

}  // namespace contrail
