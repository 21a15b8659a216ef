// SPDX-License-Identifier: MIT
// What the presentation behaviours on the models show, and that they move
// nothing but what is drawn.

#include "content/model_looks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/procedural_meshes.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/transform.h"
#include "flight/look_at_target.h"
#include "support/scene_fixture.h"

namespace contrail::content {
namespace {

using engine::Vec3;

// Makes a throwaway mesh of one triangle in the ground plane, listed 0, 2, 1 so that its front
// faces up. The markers share this shape on purpose: the tests compare mesh pointers, so identity
// tells them apart and the name only helps in a failure message.
std::shared_ptr<engine::Mesh> Marker(const std::string& name) {
  return engine::Mesh::Create(name, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1}, {}, {});
}

// Allocates a separate mesh per entry, so an entry's address stands for its index. The list itself
// is shared: a test hands it to a look component and later reads the expected mesh from the same
// list.
MeshList Markers(const char* stem, int count) {
  auto list = std::make_shared<std::vector<std::shared_ptr<engine::Mesh>>>();
  for (int i = 0; i < count; ++i) list->push_back(Marker(stem + std::to_string(i)));
  return list;
}

class ModelLooksTest : public test::SceneFixture {};

// The expected look and turn come from GroundLookForCell, the same function the mesh tests check
// on its own, so this test covers the step from a tile's world position to its cell.
TEST_F(ModelLooksTest, AGroundTileShowsItsCellsLookWhereverItGoes) {
  const engine::Vec2 size(40.0f, 40.0f);
  engine::SceneObject& tile = Make("GroundTile");
  engine::SceneObject& surface = Make("Surface", &tile);
  auto& filter = surface.AddComponent<engine::MeshFilter>();
  auto& look = tile.AddComponent<GroundTileLook>();
  look.surface = &surface.GetTransform();
  look.surfaceMesh = &filter;
  look.looks = Markers("look", kGroundLookCount);
  look.tileSize = size;

  struct Cell {
    int row, column;
  };
  // Cells 0, 0 and 3, -2 come back after the tile has been elsewhere, which would catch a look
  // that depends on the order of visits. Negative cells check the rounding below zero: -7, 11 puts
  // the 40-unit tile at x = -280, z = 440.
  const std::vector<Cell> cells = {{0, 0}, {3, -2}, {-7, 11}, {0, 0}, {1, 0}, {3, -2}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.column);
    const Vec3 at(static_cast<float>(c.row) * size.x, 0.0f, static_cast<float>(c.column) * size.y);
    tile.GetTransform().SetPosition(at);
    Frame();
    const GroundLookChoice choice = GroundLookForCell(c.row, c.column);
    EXPECT_EQ(filter.mesh, (*look.looks)[choice.look]);
    const Vec3 turned = surface.GetTransform().LocalRotation() * Vec3(1, 0, 0);
    // For one quarter turn a is 90°, so the surface's x axis must end with x = 0 and |z| = 1. The
    // absolute value accepts either sense of rotation.
    const float a = engine::kPi * 0.5f * static_cast<float>(choice.quarterTurns);
    EXPECT_NEAR(turned.x, std::cos(a), 1e-4f);
    EXPECT_NEAR(std::abs(turned.z), std::abs(std::sin(a)), 1e-4f);
    // The tile itself stays where the ground put it.
    EXPECT_EQ(tile.GetTransform().Position(), at);
  }
}

// A 40 by 20 tile turned by a quarter would cover 20 by 40 and no longer fill its cell, so a half
// turn is the smallest that keeps its outline.
TEST_F(ModelLooksTest, AnOblongTileTurnsOnlyByHalves) {
  engine::SceneObject& tile = Make("GroundTile");
  engine::SceneObject& surface = Make("Surface", &tile);
  auto& look = tile.AddComponent<GroundTileLook>();
  look.surface = &surface.GetTransform();
  look.surfaceMesh = &surface.AddComponent<engine::MeshFilter>();
  look.looks = Markers("look", kGroundLookCount);
  look.tileSize = engine::Vec2(40.0f, 20.0f);
  for (int row = -6; row <= 6; ++row) {
    tile.GetTransform().SetPosition(Vec3(static_cast<float>(row) * 40.0f, 0.0f, 20.0f));
    Frame();
    const Vec3 turned = surface.GetTransform().LocalRotation() * Vec3(1, 0, 0);
    // An x component of 1 or -1 means no turn or a half turn; a quarter turn would bring it to 0.
    EXPECT_NEAR(std::abs(turned.x), 1.0f, 1e-4f) << row;
  }
}

TEST_F(ModelLooksTest, APointerWearsItsMissilesKind) {
  engine::SceneObject& plane = Make("Plane");
  engine::SceneObject& pointer = Make("MissilePointer");
  engine::SceneObject& badge = Make("Arrow", &pointer);
  auto& filter = badge.AddComponent<engine::MeshFilter>();
  auto& aim = pointer.AddComponent<LookAtTarget>();
  auto& look = pointer.AddComponent<MissilePointerLook>();
  look.look = &aim;
  look.badge = &badge.GetTransform();
  look.badgeMesh = &filter;
  look.kinds = Markers("kind", kMissileKindCount);
  (void)plane;

  struct Case {
    int kind;  // 0: a missile without a kind of its own
    float distance;
    size_t shows;
  };
  // Kinds count from 1 and the list from 0, so kind 3 shows entry 2. Kind 0 adds no MissileLook
  // below, and the pointer then falls back to entry 0, the same badge as kind 1.
  const std::vector<Case> cases = {{3, 20.0f, 2}, {5, 40.0f, 4}, {1, 30.0f, 0}, {0, 30.0f, 0}, {2, 30.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    engine::SceneObject& missile = Make("Missile");
    if (c.kind > 0) missile.AddComponent<MissileLook>().kind = c.kind;
    missile.GetTransform().SetPosition(Vec3(0.0f, 0.0f, c.distance));
    // Earlier missiles stay in the scene while the aim moves on to the new one, so the badge has
    // to follow the current target and not the first missile found.
    aim.SetTarget(&missile.GetTransform());
    Frame();
    EXPECT_EQ(filter.mesh, (*look.kinds)[c.shows]);
  }

  // Only the badge changes: the pointer stays where its follow and aim put it.
  EXPECT_EQ(pointer.GetTransform().Position(), Vec3(0.0f));
}

// The propeller follows the model the skin puts on: a propeller plane's turns
// at its nose, a jet has none, and a model the list does not know shows none.
TEST_F(ModelLooksTest, APropellerTurnsOnItsBuildAndGoesWithAJetsSkin) {
  // Entry 0 is the propeller plane's body, 1 the jet's, 2 the propeller itself, and 3 a body that
  // is left out of the builds list.
  const MeshList meshes = Markers("mesh", 4);
  const auto& m = *meshes;
  engine::SceneObject& body = Make("Body");
  auto& filter = body.AddComponent<engine::MeshFilter>();
  engine::SceneObject& propeller = Make("Propeller", &body);
  auto& look = body.AddComponent<PropellerLook>();
  look.bodyMesh = &filter;
  look.propeller = &propeller;
  look.propellerMesh = &propeller.AddComponent<engine::MeshFilter>();
  // A build pairs a body mesh with its propeller mesh and the propeller's z on the body. A null
  // propeller marks a jet, which must hide the object just as an unlisted body does.
  look.builds = std::make_shared<std::vector<PropellerLook::Build>>(
      std::vector<PropellerLook::Build>{{m[0], m[2], 1.5f}, {m[1], nullptr, 0.0f}});

  struct Case {
    std::shared_ptr<engine::Mesh> model;
    bool shown;
  };
  // The last case returns to the first body, so a propeller that was switched off has to come back
  // on with its mesh and place restored.
  const Case cases[] = {{m[0], true}, {m[1], false}, {m[3], false}, {m[0], true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model->name);
    filter.mesh = c.model;
    Frame();
    ASSERT_EQ(propeller.ActiveSelf(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(look.propellerMesh->mesh, m[2]);
    EXPECT_EQ(propeller.GetTransform().LocalPosition(), Vec3(0.0f, 0.0f, 1.5f));
    const engine::Quat before = propeller.GetTransform().LocalRotation();
    Frame();
    const Vec3 blade = propeller.GetTransform().LocalRotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(blade.z, 0.0f, 1e-5f) << "turns about the nose's axis only";
    // The dot product of two unit vectors is the cosine of the angle between them; below 0.9 means
    // the blade moved by more than about 26° between the two frames.
    EXPECT_LT(glm::dot(blade, before * Vec3(0, 1, 0)), 0.9f) << "a new angle every frame";
  }
}

TEST_F(ModelLooksTest, APickupFloatsAboutWhereItWasPlacedAndLeavesItsColliderStill) {
  engine::SceneObject& coin = Make("Coin");
  coin.GetTransform().SetPosition(Vec3(5.0f, 0.0f, 7.0f));
  engine::SceneObject& model = Make("Model", &coin);
  model.GetTransform().SetLocalPosition(Vec3(0.0f, 0.1f, 0.0f));
  auto& floating = model.AddComponent<FloatLook>();
  // The extremes start far outside the possible range so that the first frame sets both.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 240; ++i) {
    Frame();
    const Vec3 p = model.GetTransform().LocalPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  EXPECT_GE(low, 0.1f - floating.height - 1e-4f);
  EXPECT_LE(high, 0.1f + floating.height + 1e-4f);
  // A full swing spans twice the height, from 0.1 - height to 0.1 + height. Asking for more than
  // half of that span leaves room for frames that miss the exact peaks.
  EXPECT_GT(high - low, floating.height) << "it hardly moves";
  EXPECT_EQ(coin.GetTransform().Position(), Vec3(5.0f, 0.0f, 7.0f));
}

}  // namespace
}  // namespace contrail::content
