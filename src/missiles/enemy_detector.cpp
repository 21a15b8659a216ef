// SPDX-License-Identifier: MIT
#include "missiles/enemy_detector.h"

#include <algorithm>

#include "core/game_events_system.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/follow_transform.h"
#include "flight/look_at_target.h"

namespace contrail {

namespace {
using ObjectHandler = engine::Delegate<engine::SceneObject*>;
using BoolHandler = engine::Delegate<bool>;
// Room for a full sky of missiles before the list would grow.
constexpr size_t kTrackedCapacity = 16;
}  // namespace

// The pool, the tracked list and the listening flag keep their member defaults. A copied flag of
// true would make the copy's own Listen(true) return early, leaving it deaf to every event.
EnemyDetector::EnemyDetector(const EnemyDetector& other)
    : Behaviour(other),
      rootObject(other.rootObject),
      enemyPointerPrefab(other.enemyPointerPrefab),
      minDrawableDistanceForPointer(other.minDrawableDistanceForPointer),
      isHiddenBeforeGameStart(other.isHiddenBeforeGameStart),
      detectableTag(other.detectableTag) {}

void EnemyDetector::OnStart() {
  if (!enemyPointerPrefab) engine::LogError("EnemyDetector: enemyPointerPrefab is not set");
  if (!rootObject) engine::LogError("EnemyDetector: rootObject is not set");
  pointersToEnemiesDictionary.reserve(kTrackedCapacity);
  // The pool exists even without a template, but OnTriggerEnter checks the template before asking
  // it for a pointer.
  if (enemyPointerPrefab)
    enemyPointersPool.emplace(enemyPointerPrefab, kPointersMadeInAdvance);
  else
    enemyPointersPool.emplace(nullptr);
  // Subscribed before the object hides itself, because OnGameStarted is what switches it on again.
  Listen(true);
  if (isHiddenBeforeGameStart) Object().SetActive(false);
}

// The handlers are bound to this object, so they must leave the event systems before it goes.
void EnemyDetector::OnDestroy() { Listen(false); }

void EnemyDetector::Listen(bool isSubscribing) {
  // Repeated calls change nothing: a detector destroyed before its start hook still has the flag
  // false, so Listen(false) returns without unsubscribing handlers that were never added.
  if (listening == isSubscribing) return;
  listening = isSubscribing;
  // One handler serves three channels, so the same missile may be reported more than once; the
  // first report releases its pointer and later ones find no entry.
  const auto deleted = ObjectHandler::From<&EnemyDetector::OnEnemyDeleted>(this);
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Subscribe(
      GameDataKeys::ObjectReturnedToPool, deleted, isSubscribing);
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(CharacterEvent::CharacterDied,
                                                                               deleted, isSubscribing);
  GameEventsSystem<GameModeEvent, engine::SceneObject*>::Instance().Subscribe(
      GameModeEvent::InteractionCompleted, deleted, isSubscribing);
  auto& bools = GameEventsSystem<GameModeEvent, bool>::Instance();
  bools.Subscribe(GameModeEvent::GameStarted, BoolHandler::From<&EnemyDetector::OnGameStarted>(this),
                  isSubscribing);
  bools.Subscribe(GameModeEvent::GameEnded, BoolHandler::From<&EnemyDetector::OnGameEnded>(this),
                  isSubscribing);
}

bool EnemyDetector::IsEnemyDetected(const engine::Collider& other) const {
  return other.Object().CompareTag(detectableTag);
}

engine::SceneObject* EnemyDetector::PointerOf(const engine::SceneObject* enemy) const {
  for (const auto& entry : pointersToEnemiesDictionary)
    if (entry._enemy == enemy) return entry._pointer;
  return nullptr;
}

void EnemyDetector::OnTriggerEnter(engine::Collider& other) {
  if (!IsEnemyDetected(other)) return;
  engine::SceneObject* key = &other.Object();
  // A missile with several colliders enters several times; it keeps one pointer.
  if (PointerOf(key)) return;
  if (!enemyPointersPool || !enemyPointerPrefab) return;
  engine::SceneObject* pointer = enemyPointersPool->Obtain();
  if (!pointer) return;
  // A pooled pointer may still face the missile of an earlier use, so it gets its new target
  // before it is switched on.
  if (auto* look = pointer->GetComponent<LookAtTarget>()) look->SetTarget(&key->GetTransform());
  pointer->SetActive(true);
  if (auto* follow = pointer->GetComponent<FollowTransform>()) follow->targetTransform = rootObject;
  pointersToEnemiesDictionary.push_back(DetectableEnemyData{key, pointer});
}

void EnemyDetector::OnTriggerExit(engine::Collider& other) {
  if (IsEnemyDetected(other)) OnEnemyDeleted(&other.Object());
}

void EnemyDetector::OnEnemyDeleted(engine::SceneObject* enemy) {
  auto it = std::find_if(pointersToEnemiesDictionary.begin(), pointersToEnemiesDictionary.end(),
                         [enemy](const DetectableEnemyData& entry) { return entry._enemy == enemy; });
  if (it == pointersToEnemiesDictionary.end()) return;
  engine::SceneObject* pointer = it->_pointer;
  // The pointer is read out first because erasing invalidates the iterator. Erasing before Free
  // also means that anything Free sets off that leads back here finds the entry already gone.
  pointersToEnemiesDictionary.erase(it);
  if (enemyPointersPool) enemyPointersPool->Free(pointer);
}

void EnemyDetector::OnFrame() {
  if (!rootObject) return;
  const engine::Vec3 root = rootObject->Position();
  // Walk by index: showing or hiding a pointer runs its hooks, which must not
  // be able to invalidate the walk.
  for (size_t i = 0; i < pointersToEnemiesDictionary.size(); ++i) {
    // A copy, not a reference: a hook run by SetActive may add or remove entries and so move the
    // vector's storage.
    const DetectableEnemyData entry = pointersToEnemiesDictionary[i];
    if (!entry._enemy || !entry._pointer) continue;
    const float distance = glm::distance(entry._enemy->GetTransform().Position(), root);
    // The comparison is strict: with a minimum of 50, a missile at exactly 50 has its pointer
    // hidden and one at 51 has it shown.
    entry._pointer->SetActive(distance > minDrawableDistanceForPointer);
  }
}

void EnemyDetector::OnGameStarted(bool /*isStarted*/) { Object().SetActive(true); }

// The subscriptions stay until OnDestroy, so the next GameStarted can wake the detector; the
// tracked list is not cleared here.
void EnemyDetector::OnGameEnded(bool /*isStarted*/) { Object().SetActive(false); }

}  // namespace contrail
