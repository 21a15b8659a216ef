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
class SceneObject;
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

/// On the plane's model: the propeller of the build the model shows now, in
/// front of its nose and turning (none on a jet). It follows a change of skin
/// on the frame the model's mesh changes.
class PropellerLook : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  /// One plane model and its propeller (null for a jet), with its hub's place.
  struct Build {
    std::shared_ptr<engine::Mesh> body;
    std::shared_ptr<engine::Mesh> propeller;
    float hubZ = 0.0f;
  };
  using BuildList = std::shared_ptr<const std::vector<Build>>;

  engine::MeshFilter* bodyMesh = nullptr;
  engine::SceneObject* propeller = nullptr;
  engine::MeshFilter* propellerMesh = nullptr;
  BuildList builds;
  /// Turns a second: fast enough to read as a blur, and off the frame rate's
  /// multiples so the blades never seem to stand.
  float turnsPerSecond = 11.7f;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(bodyMesh);
    v(propeller);
    v(propellerMesh);
  }

 protected:
  void OnFrame() override;

 private:
  const engine::Mesh* shownFor_ = nullptr;
  float angle_ = 0.0f;

  ENGINE_COMPONENT(PropellerLook)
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
