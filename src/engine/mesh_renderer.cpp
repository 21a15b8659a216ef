// SPDX-License-Identifier: MIT
#include "engine/mesh_renderer.h"

#include "engine/mesh_filter.h"
#include "engine/reference_visitor.h"
#include "engine/scene_object.h"

namespace engine {

MeshFilter* MeshRenderer::Filter() const {
  if (!filter_ && ObjectPtr()) filter_ = Object().GetComponent<MeshFilter>();
  return filter_;
}

const Mesh* MeshRenderer::GetMesh() const {
  const MeshFilter* f = Filter();
  return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
  const Transform& t = GetTransform();
  const Mesh* mesh = GetMesh();
  if (!mesh) return Bounds(t.Position(), Vec3(0.0f));
  // A world box around a rotated box: the centre moves with the matrix, and
  // each world half-size is the absolute matrix applied to the local half-size.
  const Mat4 m = t.LocalToWorld();
  const Vec3 center = Vec3(m * Vec4(mesh->bounds.center, 1.0f));
  const glm::mat3 basis(m);
  glm::mat3 absBasis;
  for (int c = 0; c < 3; ++c) absBasis[c] = glm::abs(basis[c]);
  Bounds world;
  world.center = center;
  world.extents = absBasis * mesh->bounds.extents;
  return world;
}

void MeshRenderer::VisitReferences(ReferenceVisitor& visitor) { visitor(filter_); }

}  // namespace engine
