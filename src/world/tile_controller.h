// SPDX-License-Identifier: MIT
#pragma once
/// The endless ground: a block of 2 × radius by 2 × radius tiles, cloned from
/// one template and laid on a grid around the plane, that follows it cell by
/// cell; tiles left behind go back to a pool and come back for the new cells.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/pool.h"
#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace contrail {

class TileController : public engine::Behaviour {
 public:
  /// One ground tile (a template object).
  engine::SceneObject* tilePrefab = nullptr;
  /// Cell extent along world X (x) and along world Z (y).
  engine::Vec2 tileSize{0.0f, 0.0f};
  /// The block is 2 × radius cells along each axis.
  int32_t radius = 2;
  /// The plane: the block is centred on the cell holding its position.
  engine::Transform* centerTransform = nullptr;

  TileController() = default;
  /// A copy carries the designer's settings only; its pool and block are its own.
  TileController(const TileController& other);

  /// Lays the block around the centre's current cell, reusing what stays.
  void UpdateTiles();

  /// The tiles of the block laid last, in block order (rows, then columns).
  const std::vector<engine::SceneObject*>& Tiles() const { return tiles; }
  /// Null until the start hook has made it.
  const Pool* TilesPool() const { return tilesPool ? &*tilesPool : nullptr; }
  /// False when the designer data was rejected; the ground is then left alone.
  bool IsSetUp() const { return isSetUp_; }

  int32_t getRow(const engine::Vec3& pos) const;
  int32_t getColumn(const engine::Vec3& pos) const;
  engine::Vec3 posToVector(int32_t i, int32_t j) const;
  /// The first tile of the previous block laid on cell (i, j), or null.
  engine::SceneObject* GetTileWithPosition(int32_t i, int32_t j) const;

  void VisitReferences(engine::ReferenceVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  struct Cell {
    int32_t row;
    int32_t column;
  };

  std::optional<Pool> tilesPool;
  std::vector<engine::SceneObject*> validTiles;
  std::vector<engine::SceneObject*> tiles;
  // The cell each tile was laid on, beside validTiles and tiles. Recomputing
  // it from the corner position is not safe: i × size ÷ size rounds below i
  // for some sizes (0.7 at cell −7), which would leave that cell re-laid
  // every frame and let its tile stand in for the neighbour's.
  std::vector<Cell> validCells;
  std::vector<Cell> tileCells;
  // The block last laid: while the plane stays in its cell, nothing changes.
  bool laid_ = false;
  Cell laidCenter_{0, 0};
  int32_t laidRadius_ = 0;
  engine::Vec2 laidTileSize_{0.0f};
  bool isSetUp_ = false;

  ENGINE_COMPONENT(TileController)
};

}  // namespace contrail
