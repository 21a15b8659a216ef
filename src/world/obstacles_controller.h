// SPDX-License-Identifier: MIT
#pragma once
/// The field of clouds, coins and pickups around the plane: one placing routine
/// per kind puts objects on a grid of cells in a ring a few cells out and out of
/// the camera's view, up to each kind's count; what falls too far behind or is
/// touched by the plane goes back to its pool, and the routines refill.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/gameplay_object_type.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/plane.h"
#include "world/spawn_data.h"
#include "world/spawnable_source.h"

namespace engine {
class Camera;
class Collider;
class SceneObject;
class Transform;
}  // namespace engine

namespace contrail {

class SpawnableObject;

class ObstaclesController : public engine::Behaviour {
 public:
  /// One record per kind (a kind listed twice keeps its first record).
  std::vector<SpawnData> spawnablesData;
  /// New objects are placed relative to it and taken back by distance from it.
  engine::Transform* originTransform = nullptr;
  /// The cell holding its position is the centre of the placement ring.
  engine::Transform* centerTransform = nullptr;
  /// While false the routines keep running and place nothing.
  bool isSpawnEnabled = true;
  /// New objects avoid this camera's view; with none, the first spot is kept.
  engine::Camera* camera = nullptr;

  /// Highest try number of the visibility test: an object is placed at most
  /// maxTriesCount + 1 times.
  static constexpr int32_t maxTriesCount = 20;

  ObstaclesController() = default;
  /// A copy carries the designer's settings only; its field is its own.
  ObstaclesController(const ObstaclesController& other);

  /// Returns every placed object to its pool and zeroes every count; the
  /// routines refill the field on their next cycles.
  void ResetToDefaults();
  /// A game's start: the field is emptied, filled again up to each kind's
  /// count around the origin now, and the placing routines begin their
  /// cycles anew.
  void RestartField();
  /// Takes back an object the plane has interacted with, at once.
  void OnDismissed(engine::SceneObject* obj);

  /// The first record of `type` in spawnablesData, or a record of all zeros.
  SpawnData GetSpawnDataForType(GameplayObjectType type) const;

  /// Live count of a kind in the field (0 for a kind with no record).
  int32_t CountOf(GameplayObjectType type) const;
  /// Placed objects not yet taken back, in order of placement.
  const std::vector<engine::SceneObject*>& SpawnedObstacles() const { return _spawnedObstacles; }

  /// Uses `source` for obtaining and returning objects instead of the game
  /// mode found on the own object (test scenes have no game mode).
  void SetSpawnableSource(SpawnableSource* source) { source_ = source; }

  /// Offset from the origin of a free cell in the ring of `spawnData`.
  engine::Vec3 GetNextPosition(const SpawnData& spawnData);
  /// Places `go` out of the camera's view, trying again with a new cell and
  /// height until the try numbered maxTriesCount; returns how many times it was
  /// placed (the last spot stays, seen or not).
  int32_t TrySetValidPosition(engine::SceneObject& go, const SpawnData& spawnData,
                              const std::array<engine::Plane, 6>& planes, const engine::Collider* collider,
                              int32_t currentIteration);
  /// The first placed object on cell (i, j) of its own kind's grid, or null.
  engine::SceneObject* GetObjWithPosition(int32_t i, int32_t j) const;

  static int32_t GetRow(const engine::Vec3& pos, float tileSize);
  static int32_t GetColumn(const engine::Vec3& pos, float tileSize);
  static engine::Vec3 PosToVector(int32_t i, int32_t j, float tileSizeX, float tileSizeY);

  void VisitReferences(engine::ReferenceVisitor& v) override;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void StartSpawnFor(GameplayObjectType type, const SpawnData& data);
  engine::Routine SpawnRoutine(GameplayObjectType type);
  void PlaceObtained(GameplayObjectType type, engine::SceneObject& obj);
  /// Lowers the live count of `obj`'s kind if it is listed, and unlists it.
  bool Unlist(engine::SceneObject* obj);
  SpawnableSource* Source();
  /// Notes the cell of every placed object (as GetObjWithPosition sees it)
  /// in _occupiedCells; nothing moves while a free cell is looked for, so
  /// the candidates are checked against the note instead of the objects.
  void NoteOccupiedCells();
  bool CellOccupied(int32_t i, int32_t j) const;
  /// The cell `obj` occupies on its own kind's grid; false for an object
  /// that is no spawnable.
  bool CellOfPlaced(const engine::SceneObject& obj, std::array<int32_t, 2>& cell) const;

  std::map<GameplayObjectType, SpawnData> _spawnDataDict;
  std::vector<engine::SceneObject*> _spawnedObstacles;
  /// The SpawnableObject of each placed object, by the same index: the
  /// distance check reads it for every placed object every frame.
  std::vector<const SpawnableObject*> _spawnedKinds;
  std::vector<std::array<int32_t, 2>> _occupiedCells;  // kept, so noting allocates nothing
  GameModeSpawnables _gameMode;
  SpawnableSource* source_ = nullptr;
  bool subscribed_ = false;

  ENGINE_COMPONENT(ObstaclesController)
};

}  // namespace contrail
