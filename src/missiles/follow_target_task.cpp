// SPDX-License-Identifier: MIT
#include "missiles/follow_target_task.h"

#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/rigidbody.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/engine.h"

namespace contrail {

namespace {
using ObjectChannelHandler = engine::Delegate<engine::SceneObject*>;
}  // namespace

FollowTargetTask::FollowTargetTask(const FollowTargetTask& other)
    : Behaviour(other),
      engine(other.engine),
      target(other.target),
      MaxPositionsQueueLength(other.MaxPositionsQueueLength),
      updateRate(other.updateRate),
      isMovable(other.isMovable),
      rb(other.rb),
      rigidBodyTransform(other.rigidBodyTransform) {}

void FollowTargetTask::OnCreate() { Listen(true); }

void FollowTargetTask::OnDestroy() { Listen(false); }

void FollowTargetTask::Listen(bool isSubscribing) {
  // A missile must stop flying when it dies and when it goes back to its pool,
  // whoever hears of it first; pausing twice changes nothing.
  if (listening == isSubscribing) return;
  listening = isSubscribing;
  const auto handler = ObjectChannelHandler::From<&FollowTargetTask::OnOwnObjectGone>(this);
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(CharacterEvent::CharacterDied,
                                                                               handler, isSubscribing);
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Subscribe(
      GameDataKeys::ObjectReturnedToPool, handler, isSubscribing);
}

void FollowTargetTask::OnOwnObjectGone(engine::SceneObject* obj) {
  if (obj == ObjectPtr()) Pause();
}

void FollowTargetTask::OnStart() {
  rb = Object().GetComponent<engine::Rigidbody>();
  // The body is this object either way; without a rigid body it is simply not
  // collided with.
  rigidBodyTransform = rb ? &rb->GetTransform() : &GetTransform();
  if (!engine) engine::LogError("FollowTargetTask: {} has no engine", Object().Name());
  if (!target) engine::LogError("FollowTargetTask: {} has no target", Object().Name());
}

engine::Routine FollowTargetTask::TrackPosition() {
  for (;;) {
    if (target) {
      Enqueue(target->GetTransform().Position());
      while (count > 0 && static_cast<int64_t>(count) > static_cast<int64_t>(MaxPositionsQueueLength))
        PopFront();
    }
    co_await engine::WaitSeconds{updateRate};
  }
}

void FollowTargetTask::Enqueue(const engine::Vec3& position) {
  // Room for one sample past the limit, which the routine trims right away.
  const size_t limit = MaxPositionsQueueLength > 0 ? static_cast<size_t>(MaxPositionsQueueLength) : 0;
  const size_t needed = limit + 1;
  if (positionsQueue.size() < needed) {
    std::vector<engine::Vec3> grown(needed);
    for (size_t i = 0; i < count; ++i) grown[i] = positionsQueue[(head + i) % positionsQueue.size()];
    positionsQueue.swap(grown);
    head = 0;
  }
  if (count == positionsQueue.size()) PopFront();
  positionsQueue[(head + count) % positionsQueue.size()] = position;
  ++count;
}

void FollowTargetTask::PopFront() {
  if (count == 0) return;
  head = (head + 1) % positionsQueue.size();
  --count;
}

engine::Vec3 FollowTargetTask::QueuedPosition(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= count) return engine::Vec3(0.0f);
  return positionsQueue[(head + static_cast<size_t>(index)) % positionsQueue.size()];
}

void FollowTargetTask::OnPhysicsStep() {
  if (count == 0 || !isMovable || !engine || !rigidBodyTransform) return;
  const engine::Vec3 aim = positionsQueue[head];
  const engine::Vec3 d = aim - rigidBodyTransform->Position();
  const float length = glm::length(d);
  const engine::Vec3 n = length > 0.0f ? d / length : engine::Vec3(0.0f);
  const float angle = length > 0.0f ? engine::Angle(rigidBodyTransform->Forward(), n) : 0.0f;
  // Dead ahead or dead behind lies on neither side: turn right.
  const float sign = glm::dot(rigidBodyTransform->Right(), n) >= 0.0f ? 1.0f : -1.0f;
  engine->HandleInput(1.0f, angle * sign);
}

void FollowTargetTask::StopTracking() {
  StopRoutine(trackRoutine);
  trackRoutine = 0;
}

void FollowTargetTask::OnObtain() {
  // One sampler per stay out of the pool, even if the pools hand it out twice.
  StopTracking();
  trackRoutine = StartRoutine(TrackPosition());
  if (engine) engine->SetActive(true);
  isMovable = true;
}

void FollowTargetTask::ResetDefault() { ClearQueue(); }

void FollowTargetTask::OnFree() {
  StopTracking();
  ClearQueue();
  isMovable = false;
  // A missile handed out again starts from rest, as a new one does: what it
  // flies must not depend on which earlier flight its object had.
  if (engine) engine->ResetMotion(0.0f);
}

void FollowTargetTask::Pause() {
  StopTracking();
  ClearQueue();
  isMovable = false;
  if (engine) engine->SetActive(false);
}

}  // namespace contrail
