// SPDX-License-Identifier: MIT
#include "world/tile_controller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/reference_visitor.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "world/world_grid.h"

namespace contrail {

TileController::TileController(const TileController& other)
    : engine::Behaviour(other),
      tilePrefab(other.tilePrefab),
      tileSize(other.tileSize),
      radius(other.radius),
      centerTransform(other.centerTransform) {}

void TileController::VisitReferences(engine::ReferenceVisitor& v) {
  v(tilePrefab);
  v(centerTransform);
}

void TileController::OnCreate() {
  // A tile size with one zero side has a non-zero length but still puts every
  // tile on one row or column; it is as unusable as (0, 0).
  const bool sizeUsable = std::isfinite(tileSize.x) && std::isfinite(tileSize.y) && tileSize.x != 0.0f &&
                          tileSize.y != 0.0f && glm::length(tileSize) != 0.0f;
  if (!tilePrefab || !centerTransform || radius <= 0 || !sizeUsable)
    throw std::invalid_argument("Invalid data in Tile controller!");
  const size_t blockSize = 4u * static_cast<size_t>(radius) * static_cast<size_t>(radius);
  validTiles.clear();
  tiles.clear();
  validCells.clear();
  tileCells.clear();
  validTiles.reserve(blockSize);
  tiles.reserve(blockSize);
  validCells.reserve(blockSize);
  tileCells.reserve(blockSize);
  isSetUp_ = true;
}

void TileController::OnStart() {
  if (!isSetUp_) return;
  tilesPool.emplace(tilePrefab);
  UpdateTiles();
}

void TileController::OnFrame() {
  if (!isSetUp_ || !tilesPool) return;
  UpdateTiles();
}

int32_t TileController::getRow(const engine::Vec3& pos) const { return CellOf(pos.x, tileSize.x); }

int32_t TileController::getColumn(const engine::Vec3& pos) const { return CellOf(pos.z, tileSize.y); }

engine::Vec3 TileController::posToVector(int32_t i, int32_t j) const {
  return engine::Vec3(static_cast<float>(i) * tileSize.x, 0.0f, static_cast<float>(j) * tileSize.y);
}

engine::SceneObject* TileController::GetTileWithPosition(int32_t i, int32_t j) const {
  for (size_t k = 0; k < tiles.size(); ++k)
    if (tileCells[k].row == i && tileCells[k].column == j) return tiles[k];
  return nullptr;
}

void TileController::UpdateTiles() {
  if (!tilesPool || !centerTransform) return;
  const engine::Vec3 center = centerTransform->Position();
  const int32_t row = getRow(center);
  const int32_t column = getColumn(center);
  // The same centre cell gives the same block, tile for tile: skip the search.
  if (laid_ && laidCenter_.row == row && laidCenter_.column == column && laidRadius_ == radius &&
      laidTileSize_ == tileSize && tiles.size() == tileCells.size())
    return;

  validTiles.clear();
  validCells.clear();
  // 64-bit loop bounds: a plane near the edge of the grid must not overflow.
  for (int64_t i = int64_t{row} - radius; i < int64_t{row} + radius; ++i) {
    for (int64_t j = int64_t{column} - radius; j < int64_t{column} + radius; ++j) {
      const auto ci = static_cast<int32_t>(i);
      const auto cj = static_cast<int32_t>(j);
      engine::SceneObject* tile = GetTileWithPosition(ci, cj);
      if (!tile) {
        // New cells are filled before the old tiles are freed, so the pool
        // only clones when it has fewer free tiles than there are new cells.
        tile = tilesPool->Obtain();
        tile->GetTransform().SetPosition(posToVector(ci, cj));
      }
      validTiles.push_back(tile);
      validCells.push_back(Cell{ci, cj});
    }
  }

  for (size_t k = tiles.size(); k-- > 0;) {
    engine::SceneObject* tile = tiles[k];
    if (std::find(validTiles.begin(), validTiles.end(), tile) == validTiles.end()) tilesPool->Free(tile);
  }

  tiles.clear();
  tiles.insert(tiles.end(), validTiles.begin(), validTiles.end());
  tileCells.clear();
  tileCells.insert(tileCells.end(), validCells.begin(), validCells.end());
  laid_ = true;
  laidCenter_ = Cell{row, column};
  laidRadius_ = radius;
  laidTileSize_ = tileSize;
}

}  // namespace contrail
