// SPDX-License-Identifier: MIT
#pragma once
/// Triangle geometry made by code at start and shared by every filter that
/// shows it (held by std::shared_ptr; a skin swap only changes which one).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bounds.h"
#include "engine/math.h"

namespace engine {

/// Positions and normals in the mesh's own space, optional per-vertex colours
/// (empty, or one per vertex), and three indices per triangle. A triangle's
/// front is the side from which its corners run clockwise; its normal is then
/// cross(b - a, c - a). After changing the data, call Changed() (the
/// Recalculate helpers do) so a renderer holding a copy on the GPU refreshes it.
class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec4> colors;
  std::vector<uint32_t> indices;
  /// Box around the positions, in the mesh's own space.
  Bounds bounds;

  /// A checked mesh: throws std::invalid_argument naming the mesh and the
  /// fault when an index is out of range, the index count is not a multiple
  /// of three, or normals or colours are given for some vertices only. Empty
  /// normals are computed; the bounds always are.
  static std::shared_ptr<Mesh> Create(std::string name, std::vector<Vec3> positions,
                                      std::vector<uint32_t> indices, std::vector<Vec3> normals = {},
                                      std::vector<Vec4> colors = {});

  /// Empty when the data is consistent, else what is wrong with it.
  std::string Validate() const;
  void RecalculateBounds();
  /// Smooth normals: each vertex gets the area-weighted mean of the faces using it.
  void RecalculateNormals();

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }

  /// Bumped by Changed(); a renderer compares it with the revision it uploaded.
  uint32_t Revision() const { return revision_; }
  void Changed() { ++revision_; }

 private:
  uint32_t revision_ = 0;
};

}  // namespace engine
