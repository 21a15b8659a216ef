// SPDX-License-Identifier: MIT
#pragma once
/// Draws the mesh of the object's MeshFilter with a flat colour; the renderer
/// draws every enabled one on an active object.

#include "engine/behaviour.h"
#include "engine/bounds.h"
#include "engine/math.h"

namespace engine {

class Mesh;
class MeshFilter;

class MeshRenderer : public Behaviour {
 public:
  /// Multiplies the mesh's vertex colours (linear RGBA; alpha below 1 blends).
  Vec4 color{1.0f};
  /// Whether it lays a soft shadow on the ground when it is above it.
  bool castShadows = true;
  /// The ground the shadows fall on (the renderer lays them on the lowest
  /// such surface in view).
  bool receivesShadows = false;
  /// The least light it is shown in, white, 0 … 1: a metal's gleam that keeps
  /// its own colour where the sky's and the ground's light would tint it.
  float selfLight = 0.0f;

  /// The MeshFilter on the same object, or null.
  MeshFilter* Filter() const;
  /// The mesh to draw, or null when there is no filter or it holds no mesh.
  const Mesh* GetMesh() const;
  /// The mesh's box carried through the object's transform, as a world-axis
  /// box around it; a zero-size box at the object's position when there is
  /// nothing to draw.
  Bounds WorldBounds() const;

  void VisitReferences(ReferenceVisitor& visitor) override;

  ENGINE_COMPONENT(MeshRenderer)

 private:
  // Found on first use; a clone's copy is remapped to the clone's own filter.
  mutable MeshFilter* filter_ = nullptr;
};

}  // namespace engine
