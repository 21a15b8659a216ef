// SPDX-License-Identifier: MIT
#include "engine/mesh.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

// Builds triangle meshes from arrays it takes over, checks that they agree, and derives smooth
// normals and a bounding box. Create validates before it computes, so a mesh it returns has
// indices in range and one normal per vertex. Both Recalculate methods end in Changed(), so a new
// mesh starts at revision 1, or 2 if its normals were computed.
std::shared_ptr<Mesh> Mesh::Create(std::string name, std::vector<Vec3> positions,
                                   std::vector<uint32_t> indices, std::vector<Vec3> normals,
                                   std::vector<Vec4> colors) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  mesh->positions = std::move(positions);
  mesh->indices = std::move(indices);
  mesh->normals = std::move(normals);
  mesh->colors = std::move(colors);
  const bool computeNormals = mesh->normals.empty() && !mesh->positions.empty();
  // Zero placeholders satisfy Validate's normal count; the real normals wait until the indices are
  // known to be in range.
  if (computeNormals) mesh->normals.assign(mesh->positions.size(), Vec3(0.0f));
  if (std::string error = mesh->Validate(); !error.empty())
    throw std::invalid_argument(fmt::format("Mesh '{}': {}", mesh->name, error));
  if (computeNormals) mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

std::string Mesh::Validate() const {
  if (indices.size() % 3 != 0)
    return fmt::format("{} indices is not a whole number of triangles", indices.size());
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= positions.size())
      return fmt::format("index {} at {} is out of range for {} vertices", indices[i], i, positions.size());
  if (normals.size() != positions.size())
    return fmt::format("{} normals for {} vertices", normals.size(), positions.size());
  if (!colors.empty() && colors.size() != positions.size())
    return fmt::format("{} colours for {} vertices", colors.size(), positions.size());
  return {};
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds = Bounds();
  } else {
    // Starting from a real vertex, not zero, keeps the origin out of the box unless the mesh
    // reaches it.
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    bounds = Bounds((lo + hi) * 0.5f, hi - lo);
  }
  Changed();
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // The arrays are public and may have changed since Validate ran, so a triangle with a bad
    // index is skipped.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The cross product's length is twice the area, which weights the mean.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // A vertex with no faces, or whose faces cancel out, has a zero sum; it gets +y instead of a
    // division by zero.
    n = len > 0.0f ? n / len : Vec3(0, 1, 0);
  }
  Changed();
}

}  // namespace engine
