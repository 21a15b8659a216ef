// SPDX-License-Identifier: MIT
#pragma once
/// Presentation behaviours on the game's models: they change only what is
/// drawn (a mesh, a child's pose), never anything the game reads, draw from no
/// random generator and make no allocation as they run.

#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Mesh;
class MeshFilter;
class Transform;
}  // namespace engine

namespace contrail {
class LookAtTarget;
}

namespace contrail::content {

using MeshList = std::shared_ptr<const std::vector<std::shared_ptr<engine::Mesh>>>;

/// On the ground tile: whenever the tile moves to another cell, its surface
/// shows the look chosen for that cell (GroundLookForCell), turned as chosen.
class GroundTileLook : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  engine::Transform* surface = nullptr;
  engine::MeshFilter* surfaceMesh = nullptr;
  /// Indexed by look.
  MeshList looks;
  engine::Vec2 tileSize{1.0f};

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(surface);
    v(surfaceMesh);
  }

 protected:
  void OnFrame() override;

 private:
  bool shown_ = false;
  int row_ = 0, column_ = 0;

  ENGINE_COMPONENT(GroundTileLook)
};

/// Names a missile's kind (1 … 5) for what is drawn about it, such as its pointer.
class MissileLook : public engine::Component {
 public:
  int kind = 1;

  ENGINE_COMPONENT(MissileLook)
};

/// On a missile pointer: its badge takes the look of its missile's kind
/// (PointerLayout places it).
class MissilePointerLook : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  LookAtTarget* look = nullptr;
  engine::Transform* badge = nullptr;
  engine::MeshFilter* badgeMesh = nullptr;
  /// Indexed by kind - 1.
  MeshList kinds;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(look);
    v(badge);
    v(badgeMesh);
  }

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(MissilePointerLook)
};

/// Floats its object up and down about where it was placed (a coin, a
/// pickup), each object in its own phase, taken from where it is in the world.
class FloatLook : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  float height = 0.25f;
  /// Up-and-down cycles per second.
  float rate = 0.6f;

 protected:
  void OnFrame() override;

 private:
  bool placed_ = false;
  engine::Vec3 rest_{0.0f};

  ENGINE_COMPONENT(FloatLook)
};

}  // namespace contrail::content
