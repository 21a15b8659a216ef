// SPDX-License-Identifier: MIT
#include "world/obstacles_controller.h"

#include <algorithm>

#include "core/game_events_system.h"
#include "core/spawnable_object.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/reference_visitor.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "world/world_grid.h"

namespace contrail {

namespace {

using InteractionChannel = GameEventsSystem<GameModeEvent, engine::SceneObject*>;

// A missing transform counts as the world origin, so the field still works when the origin or
// centre is left unset.
engine::Vec3 PositionOf(const engine::Transform* t) { return t ? t->Position() : engine::Vec3(0.0f); }

// The object's own collider wins over a child's. Null is a valid answer: TrySetValidPosition then
// keeps the first spot it tries.
const engine::Collider* ColliderOf(const engine::SceneObject& obj) {
  if (auto* c = obj.GetComponent<engine::Collider>()) return c;
  return obj.GetComponentInChildren<engine::Collider>();
}

}  // namespace

// The placed lists, live counts, source and subscription flag are left at their defaults, so a
// copy never claims objects the other controller has placed and subscribes for itself in its own
// OnStart.
ObstaclesController::ObstaclesController(const ObstaclesController& other)
    : engine::Behaviour(other),
      spawnablesData(other.spawnablesData),
      originTransform(other.originTransform),
      centerTransform(other.centerTransform),
      isSpawnEnabled(other.isSpawnEnabled),
      camera(other.camera) {}

void ObstaclesController::VisitReferences(engine::ReferenceVisitor& v) {
  v(originTransform);
  v(centerTransform);
  v(camera);
  v(_spawnedObstacles);
  v(_spawnedKinds);
}

// A source set through SetSpawnableSource wins; otherwise the game mode adapter answers, which
// yields no objects until OnStart has bound it.
SpawnableSource* ObstaclesController::Source() { return source_ ? source_ : &_gameMode; }

void ObstaclesController::OnStart() {
  if (!source_) {
    _gameMode = GameModeSpawnables::On(Object());
    if (!_gameMode.GetGameMode())
      engine::LogError("ObstaclesController on '{}' found no GameMode beside it", Object().Name());
  }
  for (const SpawnData& record : spawnablesData) StartSpawnFor(record.type, record);
  InteractionChannel::Instance().Subscribe(
      GameModeEvent::InteractionCompleted,
      engine::Delegate<engine::SceneObject*>::From<&ObstaclesController::OnDismissed>(this));
  subscribed_ = true;
}

void ObstaclesController::OnDestroy() {
  // The channel outlives the scene; a handler bound to a dead controller must
  // not stay behind in it.
  if (!subscribed_) return;
  // The delegate is built from the same method and object as in OnStart, so that it names the
  // handler subscribed there.
  InteractionChannel::Instance().UnSubscribe(
      GameModeEvent::InteractionCompleted,
      engine::Delegate<engine::SceneObject*>::From<&ObstaclesController::OnDismissed>(this));
  subscribed_ = false;
}

void ObstaclesController::StartSpawnFor(GameplayObjectType type, const SpawnData& data) {
  // A kind listed twice keeps its first record and its one routine, as every
  // lookup by kind does.
  if (!_spawnDataDict.emplace(type, data).second) return;
  StartRoutine(SpawnRoutine(type));
}

// Places at most one object per cycle, then waits. The live record is looked up anew and copied
// each time, because placing, dismissing and resetting change its count between cycles.
engine::Routine ObstaclesController::SpawnRoutine(GameplayObjectType type) {
  bool reportedMissing = false;
  for (;;) {
    auto it = _spawnDataDict.find(type);
    if (it == _spawnDataDict.end()) co_return;
    const SpawnData record = it->second;
    if (record.Count() < record.maxCount && isSpawnEnabled) {
      engine::SceneObject* obj = Source()->ObtainSpawnable(type);
      if (obj) {
        reportedMissing = false;
        PlaceObtained(type, *obj);
      } else if (!reportedMissing) {
        // Logged once per shortage: the flag clears as soon as the source delivers again, so an
        // empty source does not fill the log on every cycle.
        engine::LogError("ObstaclesController: no object of kind {} to place", ToString(type));
        reportedMissing = true;
      }
    }
    co_await engine::WaitSeconds{record.timeBetweenSpawns};
  }
}

// Shared by the routines and RestartField: finds a spot, gives a random size and turn, then lists
// and counts the object.
void ObstaclesController::PlaceObtained(GameplayObjectType type, engine::SceneObject& obj) {
  engine::Random& random = engine::Runtime::Get().GetRandom();
  const auto* spawnable = obj.GetComponent<SpawnableObject>();
  const SpawnData rec = GetSpawnDataForType(spawnable ? spawnable->type : type);

  // The planes are taken once for all tries. Without a camera they stay zero and unread, since
  // TrySetValidPosition stops before testing them.
  std::array<engine::Plane, 6> planes{};
  if (camera) camera->CalculateFrustumPlanes(planes);
  TrySetValidPosition(obj, rec, planes, ColliderOf(obj), 0);

  // Linear between the limits: with minScale 0.5, maxScale 1.5 and a draw of 0.25 the scale is
  // 0.75, the same on all axes.
  const float s = rec.minScale + random.Value() * (rec.maxScale - rec.minScale);
  obj.GetTransform().SetLocalScale(engine::Vec3(s));
  obj.GetTransform().SetRotation(engine::Euler(0.0f, random.Value() * 360.0f, 0.0f));

  // An object handed back behind the field's back (a late delayed return) and
  // handed out again must not be listed twice.
  Unlist(&obj);
  // Both lists grow together, as OnFrame and Unlist pair an object with its kind by index.
  _spawnedObstacles.push_back(&obj);
  _spawnedKinds.push_back(spawnable);
  auto it = _spawnDataDict.find(type);
  if (it != _spawnDataDict.end()) it->second.SetCount(it->second.Count() + 1);
}

// Tries are numbered from currentIteration up to maxTriesCount, so starting at 0 gives at most 21
// placements and starting at 20 gives exactly one.
int32_t ObstaclesController::TrySetValidPosition(engine::SceneObject& go, const SpawnData& spawnData,
                                                 const std::array<engine::Plane, 6>& planes,
                                                 const engine::Collider* collider, int32_t currentIteration) {
  engine::Random& random = engine::Runtime::Get().GetRandom();
  int32_t placements = 0;
  for (int32_t iteration = currentIteration;; ++iteration) {
    const engine::Vec3 offset = GetNextPosition(spawnData);
    const float h = spawnData.minYforNextObject +
                    random.Value() * (spawnData.maxYforNextObject - spawnData.minYforNextObject);
    go.GetTransform().SetPosition(PositionOf(originTransform) + engine::Vec3(offset.x, h, offset.z));
    ++placements;
    if (iteration >= maxTriesCount) break;
    // Without a camera or a collider there is no view to keep out of.
    if (!camera || !collider) break;
    // The bounds are read after the move, so each test judges the new spot.
    if (!engine::Camera::TestPlanesAABB(planes, collider->WorldBounds())) break;
  }
  return placements;
}

// Draws random cell offsets until one is far enough out and free. The result is an offset in world
// units with zero height, which the caller adds to the origin's position.
engine::Vec3 ObstaclesController::GetNextPosition(const SpawnData& spawnData) {
  engine::Random& random = engine::Runtime::Get().GetRandom();
  const engine::Vec3 center = PositionOf(centerTransform);
  const int32_t row = GetRow(center, spawnData.tileSize.x);
  const int32_t column = GetColumn(center, spawnData.tileSize.y);
  const int32_t r = spawnData.radius;
  // This is (3 × radius) squared, which saves a square root; 64 bits keep the squares from
  // overflowing. With radius 3 the limit is 81: offset (5, 7) gives 74 and is refused, (6, 7)
  // gives 85 and passes.
  const int64_t minLengthSquared = 9 * int64_t{r} * r;

  int32_t dx = 0;
  int32_t dz = 0;
  NoteOccupiedCells();
  // After 100 refused candidates the last one is used as it is, even if too near or occupied, so a
  // crowded ring cannot hang the frame.
  for (int candidate = 0; candidate < 100; ++candidate) {
    const int32_t sx = random.Value() > 0.5f ? 1 : -1;
    // Sign and size are drawn apart and the size starts at 1, so a new object never lands in the
    // centre's own row or column.
    dx = sx * random.Range(1, 4 * r);
    const int32_t sz = random.Value() > 0.5f ? 1 : -1;
    dz = sz * random.Range(1, 4 * r);
    const int64_t lengthSquared = int64_t{dx} * dx + int64_t{dz} * dz;
    if (lengthSquared >= minLengthSquared && !CellOccupied(row + dx, column + dz)) break;
  }
  return PosToVector(dx, dz, spawnData.tileSize.x, spawnData.tileSize.y);
}

void ObstaclesController::NoteOccupiedCells() {
  _occupiedCells.clear();
  std::array<int32_t, 2> cell;
  for (engine::SceneObject* obj : _spawnedObstacles)
    if (CellOfPlaced(*obj, cell)) _occupiedCells.push_back(cell);
}

bool ObstaclesController::CellOccupied(int32_t i, int32_t j) const {
  for (const std::array<int32_t, 2>& cell : _occupiedCells)
    if (cell[0] == i && cell[1] == j) return true;
  return false;
}

// Works from the objects' present positions, not from the noted cells, so it can be called at any
// time.
engine::SceneObject* ObstaclesController::GetObjWithPosition(int32_t i, int32_t j) const {
  std::array<int32_t, 2> cell;
  for (engine::SceneObject* obj : _spawnedObstacles)
    if (CellOfPlaced(*obj, cell) && cell[0] == i && cell[1] == j) return obj;
  return nullptr;
}

bool ObstaclesController::CellOfPlaced(const engine::SceneObject& obj, std::array<int32_t, 2>& cell) const {
  const auto* spawnable = obj.GetComponent<SpawnableObject>();
  if (!spawnable) return false;
  const engine::Vec2 tileSize = GetSpawnDataForType(spawnable->type).tileSize;
  const engine::Vec3 p = obj.GetTransform().Position();
  cell = {GetRow(p, tileSize.x), GetColumn(p, tileSize.y)};
  return true;
}

// Rows run along world X and columns along world Z; height plays no part in the grid.
int32_t ObstaclesController::GetRow(const engine::Vec3& pos, float tileSize) {
  return CellOf(pos.x, tileSize);
}

int32_t ObstaclesController::GetColumn(const engine::Vec3& pos, float tileSize) {
  return CellOf(pos.z, tileSize);
}

// Cell (9, -4) with tiles of 10 by 20 gives (90, 0, -80).
engine::Vec3 ObstaclesController::PosToVector(int32_t i, int32_t j, float tileSizeX, float tileSizeY) {
  return engine::Vec3(static_cast<float>(i) * tileSizeX, 0.0f, static_cast<float>(j) * tileSizeY);
}

// Reads the designer's list, so the count in the result is not the live one; CountOf gives that.
SpawnData ObstaclesController::GetSpawnDataForType(GameplayObjectType type) const {
  for (const SpawnData& record : spawnablesData)
    if (record.type == type) return record;
  return SpawnData{};
}

int32_t ObstaclesController::CountOf(GameplayObjectType type) const {
  auto it = _spawnDataDict.find(type);
  return it == _spawnDataDict.end() ? 0 : it->second.Count();
}

void ObstaclesController::OnFrame() {
  const engine::Vec3 origin = PositionOf(originTransform);
  // Runs from the back because Unlist erases the current entry, which shifts only entries already
  // visited.
  for (size_t i = _spawnedObstacles.size(); i-- > 0;) {
    if (i >= _spawnedObstacles.size()) continue;  // a return may have shortened the list
    engine::SceneObject* obj = _spawnedObstacles[i];
    const SpawnableObject* spawnable = _spawnedKinds[i];
    if (!spawnable) {
      engine::LogInfo("Obstacle doesn't have SpawnableObject component!");
      continue;
    }
    const float d = glm::distance(origin, obj->GetTransform().Position());
    // An object exactly at the limit is taken back. A kind without a record has limit 0 and goes
    // at the first check.
    if (d < GetSpawnDataForType(spawnable->type).maxDistanceFromPlayer) continue;
    // Unlisting comes first, while the object still belongs to the field, so lists and count
    // already agree when the source receives it.
    Unlist(obj);
    Source()->FreeSpawnable(obj);
  }
}

bool ObstaclesController::Unlist(engine::SceneObject* obj) {
  auto listed = std::find(_spawnedObstacles.begin(), _spawnedObstacles.end(), obj);
  if (listed == _spawnedObstacles.end()) return false;
  // The same offset locates the entry in the parallel list; the pointer is read before the erase,
  // as the count below needs its kind.
  const auto kind = _spawnedKinds.begin() + (listed - _spawnedObstacles.begin());
  const SpawnableObject* spawnable = *kind;
  _spawnedKinds.erase(kind);
  _spawnedObstacles.erase(listed);
  if (spawnable) {
    auto it = _spawnDataDict.find(spawnable->type);
    if (it != _spawnDataDict.end()) it->second.SetCount(it->second.Count() - 1);
  }
  return true;
}

void ObstaclesController::OnDismissed(engine::SceneObject* obj) {
  if (!obj) return;
  // The count drops only for an object the field still lists: a touched
  // object that was already taken back (by distance or by a reset) must not
  // make room for one more than the kind's maximum.
  Unlist(obj);
  // The object goes back to the source even when the field no longer listed it.
  Source()->FreeSpawnable(obj);
}

void ObstaclesController::RestartField() {
  ResetToDefaults();
  // Before OnStart there are no live records and no routines; OnStart will set up both.
  if (!HasStarted()) return;
  // Without this the old routines would run on beside the new ones, giving each kind two.
  StopAllRoutines();
  for (const SpawnData& record : spawnablesData) {
    auto it = _spawnDataDict.find(record.type);
    if (it == _spawnDataDict.end() || !isSpawnEnabled) continue;
    while (it->second.Count() < it->second.maxCount) {
      engine::SceneObject* obj = Source()->ObtainSpawnable(record.type);
      // An empty source ends the fill for this kind; the count would otherwise never reach the
      // maximum and the loop would not end.
      if (!obj) break;
      PlaceObtained(record.type, *obj);
    }
  }
  // One routine per kind, in the order the start hook made them (a kind
  // listed twice keeps its first record's).
  for (size_t i = 0; i < spawnablesData.size(); ++i) {
    bool listedBefore = false;
    for (size_t k = 0; k < i && !listedBefore; ++k)
      listedBefore = spawnablesData[k].type == spawnablesData[i].type;
    // Started directly, since StartSpawnFor would find the kind already recorded and start
    // nothing.
    if (!listedBefore) StartRoutine(SpawnRoutine(spawnablesData[i].type));
  }
}

void ObstaclesController::ResetToDefaults() {
  // The index is checked against the current size at each step, so the loop holds no iterator
  // while objects are handed back.
  for (size_t i = 0; i < _spawnedObstacles.size(); ++i) Source()->FreeSpawnable(_spawnedObstacles[i]);
  _spawnedObstacles.clear();
  _spawnedKinds.clear();
  // Only the counts are reset; the records stay, so running routines find their kind and refill.
  for (auto& [type, record] : _spawnDataDict) record.SetCount(0);
}

}  // namespace contrail
