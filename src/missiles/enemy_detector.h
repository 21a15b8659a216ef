// SPDX-License-Identifier: MIT
#pragma once
/// Pointers toward nearby missiles: every detectable missile inside the
/// detection volume gets a pointer that follows the plane and faces the
/// missile, shown only while the missile is farther than a set distance.

#include <optional>
#include <string>
#include <vector>

#include "core/pool.h"
#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Collider;
class SceneObject;
class Transform;
}  // namespace engine

namespace contrail {

/// Sits on the object with the detection volume (a trigger collider). Pointers
/// come from the detector's own pool and go back to it when their missile
/// leaves the volume, dies, completes an interaction or returns to its pool.
class EnemyDetector : public engine::Behaviour {
 public:
  /// One tracked missile and its pointer.
  struct DetectableEnemyData {
    engine::SceneObject* _enemy = nullptr;
    engine::SceneObject* _pointer = nullptr;

    engine::SceneObject* Enemy() const { return _enemy; }
    engine::SceneObject* Pointer() const { return _pointer; }
  };

  EnemyDetector() = default;
  /// A copy has the designer fields only: no pool and no tracked missiles.
  EnemyDetector(const EnemyDetector& other);

  /// The plane: pointers follow it, and distances are measured from it.
  engine::Transform* rootObject = nullptr;
  /// The pointer template; it carries a LookAtTarget and a FollowTransform.
  engine::SceneObject* enemyPointerPrefab = nullptr;
  /// A pointer shows only while its missile is farther than this from rootObject.
  float minDrawableDistanceForPointer = 0.0f;
  /// Switch the detector off at start and wait for a game to start.
  bool isHiddenBeforeGameStart = true;
  /// The tag of a detectable missile.
  std::string detectableTag;

  /// Releases the pointer of `enemy`, if it has one.
  void OnEnemyDeleted(engine::SceneObject* enemy);
  void OnGameStarted(bool isStarted);
  void OnGameEnded(bool isStarted);
  /// Whether the collider's object carries detectableTag.
  bool IsEnemyDetected(const engine::Collider& other) const;

  /// The pointer of `enemy`, or null when it has none.
  engine::SceneObject* PointerOf(const engine::SceneObject* enemy) const;
  /// Tracked missiles in the order they were detected.
  const std::vector<DetectableEnemyData>& TrackedEnemies() const { return pointersToEnemiesDictionary; }
  /// The pointer pool; empty before the start hook.
  const Pool* PointersPool() const { return enemyPointersPool ? &*enemyPointersPool : nullptr; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(rootObject);
    v(enemyPointerPrefab);
  }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;

 private:
  void Listen(bool isSubscribing);

  static constexpr int kPointersMadeInAdvance = 5;

  std::optional<Pool> enemyPointersPool;
  // Keyed by the missile's object; kept in detection order, so every pass
  // over it is the same from run to run.
  std::vector<DetectableEnemyData> pointersToEnemiesDictionary;
  bool listening = false;

  ENGINE_COMPONENT(EnemyDetector)
};

}  // namespace contrail
