// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/font_data.h"
#include "content/music_sequencer.h"
#include "content/procedural_meshes.h"
#include "content/procedural_sounds.h"
#include "content/procedural_sprites.h"

namespace contrail::content {
namespace {

using engine::Vec3;

// ------------------------------------------------------------------ meshes

std::vector<std::shared_ptr<engine::Mesh>> EveryMesh() {
  // The consistency and volume tests both walk this list, so a new model is covered by them once
  // its maker is added here. The missile pointers are left out and have a test of their own.
  std::vector<std::shared_ptr<engine::Mesh>> all;
  for (int i = 0; i < kPlaneSkinCount; ++i) all.push_back(MakePlaneMesh(i));
  // A skin without a propeller gives a null mesh, which must not enter the list because the tests
  // dereference its entries.
  for (int i = 0; i < kPlaneSkinCount; ++i)
    if (auto propeller = MakePropellerMesh(i)) all.push_back(std::move(propeller));
  // Missile kinds count from 1, unlike skins, variants and looks, which count from 0.
  for (int k = 1; k <= kMissileKindCount; ++k) all.push_back(MakeMissileMesh(k));
  for (int v = 0; v < kCloudVariantCount; ++v) all.push_back(MakeCloudMesh(v));
  all.push_back(MakeCoinMesh());
  all.push_back(MakeDefenceMesh());
  for (int v = 0; v < kGroundTileVariantCount; ++v) all.push_back(MakeGroundTile(20.0f, v));
  for (int look = 0; look < kGroundLookCount; ++look) all.push_back(MakeGroundLook(40.0f, look));
  return all;
}

TEST(ProceduralMeshes, EveryMeshIsConsistentFlatShadedAndSmall) {
  for (const auto& mesh : EveryMesh()) {
    SCOPED_TRACE(mesh->name);
    EXPECT_FALSE(mesh->name.empty());
    // Validate answers with a message, and an empty one means that the mesh is sound. The
    // assertions after it stop the test before the loops index arrays that might be too short.
    EXPECT_EQ(mesh->Validate(), "");
    ASSERT_GT(mesh->TriangleCount(), 0u);
    ASSERT_EQ(mesh->colors.size(), mesh->VertexCount());
    // The renderer draws in software: keep every model light.
    EXPECT_LT(mesh->VertexCount(), 2000u);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      const Vec3& b = mesh->positions[mesh->indices[t + 1]];
      const Vec3& c = mesh->positions[mesh->indices[t + 2]];
      // The face normal comes from the order of the corners, the stored normals from the mesh, and
      // the dot product compares them. Above 0.999 they agree within about 2.6°; the clouds' 0.2
      // allows up to about 78°, which still keeps the normal on the front side.
      const Vec3 face = glm::normalize(glm::cross(b - a, c - a));
      for (int k = 0; k < 3; ++k) {
        const Vec3& n = mesh->normals[mesh->indices[t + k]];
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << "triangle " << t / 3;
        // Flat shading, and the corners listed so that the face's front is the lit side;
        // the clouds' puffs are shaded smoothly, their normals still to the front.
        if (mesh->name.rfind("Cloud", 0) == 0)
          ASSERT_GT(glm::dot(n, face), 0.2f) << "triangle " << t / 3;
        else
          ASSERT_GT(glm::dot(n, face), 0.999f) << "triangle " << t / 3;
      }
    }
    for (const auto& color : mesh->colors) {
      ASSERT_EQ(color.w, 1.0f);
      ASSERT_TRUE(color.x >= 0.0f && color.x <= 1.0f && color.y >= 0.0f && color.y <= 1.0f &&
                  color.z >= 0.0f && color.z <= 1.0f);
    }
  }
}

TEST(ProceduralMeshes, SolidModelsFaceOutwardAndHaveVolume) {
  for (const auto& mesh : EveryMesh()) {
    // Ground meshes are open sheets without an inside, so neither the volume nor the smallest
    // thickness means anything for them.
    if (mesh->name.rfind("GroundTile", 0) == 0 || mesh->name.rfind("GroundLook", 0) == 0) continue;
    SCOPED_TRACE(mesh->name);
    // Every piece is closed, so the signed volume is positive only when the faces point out.
    double volume = 0.0;
    // Each triangle forms a tetrahedron with the origin, and the signed volumes add up to that of
    // the closed shape. A unit cube gives 1 with its faces outward and -1 when turned inside out.
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      const Vec3& b = mesh->positions[mesh->indices[t + 1]];
      const Vec3& c = mesh->positions[mesh->indices[t + 2]];
      volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    EXPECT_GT(volume, 1e-3);
    const Vec3 size = mesh->bounds.Size();
    // The smallest of the three extents is tested, so a model that has collapsed into a sheet
    // fails even when the other two are right.
    EXPECT_GT(std::min({size.x, size.y, size.z}), 0.05f);
  }
}

TEST(ProceduralMeshes, PlaneIsAboutThreeAndAHalfUnitsLongWithItsTailAtTheBack) {
  for (int skin = 0; skin < kPlaneSkinCount; ++skin) {
    SCOPED_TRACE(skin);
    const auto mesh = MakePlaneMesh(skin);
    const Vec3 size = mesh->bounds.Size();
    // With the wing test below, a plane 3.5 units long needs a span of more than 2.625.
    EXPECT_GT(size.z, 2.9f);
    EXPECT_LT(size.z, 3.95f);
    // Wings wide enough that, from above, every skin reads as a plane and not a missile.
    EXPECT_GT(size.x, 0.75f * size.z);
    // The top of the fin is the highest point and it sits behind the middle: the nose is +z.
    const auto top = std::max_element(mesh->positions.begin(), mesh->positions.end(),
                                      [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    EXPECT_LT(top->z, 0.0f);
  }
}

TEST(ProceduralMeshes, EverySkinDiffersFromEveryOther) {
  std::vector<std::shared_ptr<engine::Mesh>> skins;
  for (int i = 0; i < kPlaneSkinCount; ++i) skins.push_back(MakePlaneMesh(i));
  const auto same = [](const engine::Mesh& a, const engine::Mesh& b) {
    // Two skins count as the same only when both shape and colours match, so a repaint of one
    // shape is enough to make a new skin.
    return a.positions == b.positions && a.colors == b.colors;
  };
  std::set<std::string> names;
  for (size_t i = 0; i < skins.size(); ++i) {
    names.insert(skins[i]->name);
    for (size_t j = i + 1; j < skins.size(); ++j)
      EXPECT_FALSE(same(*skins[i], *skins[j])) << i << " and " << j;
  }
  // A set drops repeated names, so equal sizes mean that no two skins share a name.
  EXPECT_EQ(names.size(), skins.size());
  // Made twice, a skin is the same model.
  EXPECT_TRUE(same(*MakePlaneMesh(5), *MakePlaneMesh(5)));
}

TEST(ProceduralMeshes, MissilesGrowFromKindOneToFive) {
  float previous = 0.0f;
  for (int kind = 1; kind <= kMissileKindCount; ++kind) {
    const float length = MakeMissileMesh(kind)->bounds.Size().z;
    EXPECT_GE(length, 1.25f) << kind;
    EXPECT_LE(length, 2.5f) << kind;
    // Starting from 0 and comparing strictly, two kinds of equal length would fail, so size alone
    // tells the kinds apart.
    EXPECT_GT(length, previous) << kind;
    previous = length;
  }
}

TEST(ProceduralMeshes, CoinIsOneUnitAcrossTippedBackAndCloudsAreSeveralUnitsAcross) {
  const auto coinMesh = MakeCoinMesh();
  const Vec3 coin = coinMesh->bounds.Size();
  EXPECT_NEAR(coin.x, 1.0f, 0.05f);
  // Tipped back by 30°: taller than deep, but deep enough that its face shows from above.
  EXPECT_GT(coin.y, 0.9f);
  // A disc one unit across and t thick, tipped by 30°, is about 0.87 + 0.5t tall and 0.5 + 0.87t
  // deep. A thickness of 0.1 gives 0.92 and 0.59, inside these bounds.
  EXPECT_GT(coin.z, 0.5f);
  EXPECT_LT(coin.z, 0.8f);
  for (int v = 0; v < kCloudVariantCount; ++v) {
    const Vec3 cloud = MakeCloudMesh(v)->bounds.Size();
    // The least width is asked of x or y only, while the limit of 9 covers the depth as well.
    EXPECT_GE(std::max(cloud.x, cloud.y), 3.5f) << v;
    EXPECT_LE(std::max({cloud.x, cloud.y, cloud.z}), 9.0f) << v;
  }
}

TEST(ProceduralMeshes, GroundTileIsAFlatSquareOfTheGivenSizeInTwoTones) {
  for (float size : {1.0f, 12.5f, 80.0f}) {
    for (int v = 0; v < kGroundTileVariantCount; ++v) {
      const auto tile = MakeGroundTile(size, v);
      SCOPED_TRACE(tile->name + " " + std::to_string(size));
      // The tolerance grows with the tile because rounding error does: 0.00001 for a tile of 1
      // unit, 0.0008 for one of 80.
      EXPECT_NEAR(tile->bounds.Size().x, size, size * 1e-5f);
      EXPECT_NEAR(tile->bounds.Size().z, size, size * 1e-5f);
      EXPECT_EQ(tile->bounds.Size().y, 0.0f);
      EXPECT_NEAR(glm::length(tile->bounds.center), 0.0f, size * 1e-5f);
      for (const Vec3& n : tile->normals) ASSERT_GT(n.y, 0.999f);
      // The set keeps one entry per distinct colour, so its size counts the tones whatever the
      // number of vertices.
      std::set<std::tuple<float, float, float>> tones;
      for (const auto& c : tile->colors) tones.emplace(c.x, c.y, c.z);
      EXPECT_GE(tones.size(), 2u);
    }
  }
  EXPECT_NE(MakeGroundTile(10.0f, 0)->colors, MakeGroundTile(10.0f, 2)->colors);
}

TEST(ProceduralMeshes, GroundLooksAreTilesOfTheGivenSizeWithLowFeatures) {
  for (float size : {40.0f, 12.0f}) {
    for (int look = 0; look < kGroundLookCount; ++look) {
      SCOPED_TRACE(testing::Message() << "size " << size << " look " << look);
      const auto tile = MakeGroundLook(size, look);
      EXPECT_NEAR(tile->bounds.Size().x, size, size * 1e-4f);
      EXPECT_NEAR(tile->bounds.Size().z, size, size * 1e-4f);
      EXPECT_NEAR(tile->bounds.center.x, 0.0f, size * 1e-4f);
      EXPECT_NEAR(tile->bounds.center.z, 0.0f, size * 1e-4f);
      // Nothing below the surface, and trees and roofs stay well below the flying height.
      EXPECT_GE(tile->bounds.Min().y, 0.0f);
      // The constant is a negative height, so minus it is the depth of the drawn ground below
      // zero. Features may use up less than nine tenths of that depth.
      EXPECT_LT(tile->bounds.Max().y, -kGroundDrawnAt * 0.9f);
      std::set<std::tuple<float, float, float>> tones;
      for (const auto& c : tile->colors) tones.emplace(c.x, c.y, c.z);
      EXPECT_GE(tones.size(), 8u) << "a patchwork has many tones";
      // The lane's paving (#7D7871) shows only where a lane runs.
      bool paved = false;
      // One step of an 8-bit colour channel is 1/255, about 0.0039, so the tolerance of 0.004
      // accepts the paving tone and at most its next neighbour in a channel.
      for (const auto& c : tile->colors)
        paved |= std::abs(c.x - 0x7D / 255.0f) < 0.004f && std::abs(c.y - 0x78 / 255.0f) < 0.004f &&
                 std::abs(c.z - 0x71 / 255.0f) < 0.004f;
      // This ties the order of the looks to their content: the first kGroundPatchworkCount have no
      // lane and the rest do. The lane test below divides by the same count to find a look's
      // layout.
      EXPECT_EQ(paved, look >= kGroundPatchworkCount);
    }
  }
  EXPECT_NE(MakeGroundLook(40.0f, 0)->positions, MakeGroundLook(40.0f, 1)->positions);
}

TEST(ProceduralMeshes, EachCellAlwaysShowsTheSameLookAndLanesJoinUp) {
  // Gives two flags for a cell: a lane along z, then a lane along x. Layout 0 has none, layout 1
  // has one that an odd number of quarter turns swings from z to x, and layout 2 has both, so
  // turning does not change it.
  const auto lanes = [](GroundLookChoice c) {
    const int layout = c.look / kGroundPatchworkCount;
    const bool turned = c.quarterTurns % 2 == 1;
    return std::pair<bool, bool>{layout == 2 || (layout == 1 && !turned),
                                 layout == 2 || (layout == 1 && turned)};
  };
  std::set<std::pair<int, int>> seen;
  std::set<int> layouts;
  // The range runs through zero on both axes, so 25 × 25 = 625 cells include negative rows and
  // columns and their joins with positive ones.
  for (int row = -12; row <= 12; ++row) {
    for (int column = -12; column <= 12; ++column) {
      const GroundLookChoice c = GroundLookForCell(row, column);
      ASSERT_GE(c.look, 0);
      ASSERT_LT(c.look, kGroundLookCount);
      ASSERT_GE(c.quarterTurns, 0);
      ASSERT_LT(c.quarterTurns, 4);
      // Asking twice checks that the choice depends on the cell alone; a stored or random state
      // would let a tile change its look when the plane comes back.
      const GroundLookChoice again = GroundLookForCell(row, column);
      EXPECT_EQ(again.look, c.look);
      EXPECT_EQ(again.quarterTurns, c.quarterTurns);
      // A lane along z runs through every tile of its row of x, one along x through its column.
      EXPECT_EQ(lanes(c).first, lanes(GroundLookForCell(row, column + 1)).first) << row << ", " << column;
      // Row goes with x and column with z, so a lane along x crosses from one row to the next and
      // has to agree there, as a lane along z does between columns.
      EXPECT_EQ(lanes(c).second, lanes(GroundLookForCell(row + 1, column)).second) << row << ", " << column;
      seen.emplace(c.look, c.quarterTurns);
      layouts.insert(c.look / kGroundPatchworkCount);
    }
  }
  EXPECT_EQ(layouts.size(), 3u);
  // Twelve looks in four turns make 48 combinations; at least half of them must turn up in the
  // sampled square.
  EXPECT_GE(seen.size(), 24u) << "the landscape repeats too much";
}

TEST(ProceduralMeshes, EveryMissileKindHasAPointerOfItsOwn) {
  std::vector<std::shared_ptr<engine::Mesh>> pointers;
  for (int kind = 1; kind <= kMissileKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const auto p = MakeMissilePointer(kind);
    EXPECT_EQ(p->Validate(), "");
    // Flat in the ground plane, tip toward +z, about two units long.
    EXPECT_LT(p->bounds.Size().y, 0.05f);
    EXPECT_GT(p->bounds.Max().z, 1.0f);
    EXPECT_GT(p->bounds.Size().z, 2.0f);
    EXPECT_LT(p->bounds.Size().z, 3.0f);
    // One face, lit from above: its front must face up, or the light turns it dark.
    for (size_t t = 0; t < p->indices.size(); t += 3) {
      const Vec3& a = p->positions[p->indices[t]];
      // Only the direction matters here, so the cross product is left at its own length instead of
      // being normalised.
      const Vec3 face = glm::cross(p->positions[p->indices[t + 1]] - a, p->positions[p->indices[t + 2]] - a);
      ASSERT_GT(face.y, 0.0f) << "triangle " << t / 3;
      ASSERT_GT(p->normals[p->indices[t]].y, 0.999f);
    }
    // Positions are compared and not colours, so the kinds must differ in the shape of the mark
    // and a change of tone alone does not count.
    for (const auto& q : pointers) EXPECT_NE(q->positions, p->positions) << "the mark is the same";
    pointers.push_back(p);
  }
  EXPECT_THROW(MakeMissilePointer(0), std::out_of_range);
  EXPECT_THROW(MakeMissilePointer(kMissileKindCount + 1), std::out_of_range);
}

TEST(ProceduralMeshes, OutOfRangeRequestsAreRefusedByName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::function<void()> call;
    std::string mentions;
  };
  // The expected texts hold the numbers themselves, such as 21 for the skin count and 12 for the
  // look count. Adding a skin or a look therefore means changing this table too.
  const std::vector<Case> cases = {
      {[] { MakePlaneMesh(-1); }, "Plane skin -1"},
      {[] { MakePlaneMesh(kPlaneSkinCount); }, "Plane skin 21"},
      {[] { MakeMissileMesh(0); }, "Missile kind 0"},
      {[] { MakeMissileMesh(6); }, "Missile kind 6"},
      {[] { MakeCloudMesh(3); }, "Cloud variant 3"},
      {[] { MakeGroundTile(10.0f, -1); }, "Ground tile variant -1"},
      {[] { MakeGroundTile(0.0f, 0); }, "size"},
      {[] { MakeGroundTile(-4.0f, 0); }, "size"},
      {[=] { MakeGroundTile(nan, 0); }, "size"},
      {[=] { MakeGroundTile(inf, 0); }, "size"},
      {[] { MakeGroundLook(40.0f, kGroundLookCount); }, "Ground look 12"},
      {[] { MakeGroundLook(0.0f, 0); }, "size"},
      {[=] { MakeGroundLook(nan, 0); }, "size"},
  };
  for (const Case& c : cases) {
    // Both std::out_of_range and std::invalid_argument derive from std::logic_error, so one
    // handler serves the bad indices and the bad sizes. Another kind of exception escapes it and
    // fails the test.
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.mentions;
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

// ------------------------------------------------------------------ sprites

uint8_t Alpha(const engine::Sprite& s, int x, int y) {
  // Pixels are four bytes with alpha last, and row 0 is the bottom one. In a sprite 64 wide, the
  // pixel at 32, 54 has its alpha at byte (54 × 64 + 32) × 4 + 3 = 13955.
  return s.pixels[(static_cast<size_t>(y) * s.width + x) * 4 + 3];
}

TEST(ProceduralSprites, EveryPictureHasTheRequestedSizeAndSomethingToSee) {
  // With an empty list the loops below would check nothing and still pass.
  ASSERT_FALSE(KnownSpriteNames().empty());
  for (int size : {32, 64, kSpriteSize}) {
    for (const std::string& name : KnownSpriteNames()) {
      SCOPED_TRACE(name + " at " + std::to_string(size));
      const auto sprite = MakeSprite(name, size);
      EXPECT_EQ(sprite->name, name);
      ASSERT_EQ(sprite->width, size);
      ASSERT_EQ(sprite->height, size);
      ASSERT_EQ(sprite->pixels.size(), static_cast<size_t>(size) * size * 4);
      // Something solid enough to see, and smoothed edges (partly covered pixels).
      size_t solid = 0, partial = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint8_t a = Alpha(*sprite, x, y);
          solid += a >= 128;
          partial += a > 0 && a < 255;
        }
      // The bar rises with the size: at 64 a picture needs more than 64 half-covered or fuller
      // pixels, about one row's worth.
      EXPECT_GT(solid, static_cast<size_t>(size));
      // These two fill the whole square, so they have neither soft edges nor see-through corners.
      if (name != "white" && name != "backdrop") {
        EXPECT_GT(partial, 0u);
        EXPECT_EQ(Alpha(*sprite, 0, 0), 0) << "a corner should be see-through";
      }
    }
  }
}

TEST(ProceduralSprites, KnowsTheInterfacePictures) {
  const auto& names = KnownSpriteNames();
  for (const char* name : {"white",
                           "panel",
                           "button",
                           "round_button",
                           "play",
                           "settings",
                           "store",
                           "trophy",
                           "star",
                           "music_on",
                           "music_off",
                           "sound_on",
                           "sound_off",
                           "vibration_on",
                           "vibration_off",
                           "steering_area",
                           "steering_joystick",
                           "coin",
                           "pointer",
                           "joystick_base",
                           "joystick_handle"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // A name listed twice would shrink the set below the list.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(ProceduralSprites, OffIconsDifferFromOnIcons) {
  for (const char* what : {"music", "sound", "vibration"}) {
    EXPECT_NE(MakeSprite(std::string(what) + "_on")->pixels, MakeSprite(std::string(what) + "_off")->pixels)
        << what;
  }
}

TEST(ProceduralSprites, RowsRunBottomFirstSoThePointerPointsUp) {
  const auto pointer = MakeSprite("pointer", 64);
  // Height 54 of 64 lies near the top because rows count upward. A sprite stored top row first
  // would have the notch and the tip swapped and fail both checks.
  EXPECT_EQ(Alpha(*pointer, 32, 54), 255);  // near the tip, high up
  EXPECT_EQ(Alpha(*pointer, 32, 8), 0);     // the notch at the bottom
}

TEST(ProceduralSprites, EachCallGivesItsOwnSprite) {
  // Changes a sprite's tint and pixels and then asks for the same picture again, so a shared or
  // cached object would show the change. Clips work the other way and are shared.
  auto first = MakeSprite("coin");
  first->color = engine::Vec4(1, 0, 0, 1);
  first->pixels[0] = 123;
  const auto second = MakeSprite("coin");
  EXPECT_EQ(second->color, engine::Vec4(1.0f));
  EXPECT_NE(second->pixels[0], 123);
}

TEST(ProceduralSprites, UnknownNamesAndBadSizesAreRefused) {
  try {
    MakeSprite("lightning");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("lightning"), std::string::npos);
  }
  EXPECT_THROW(MakeSprite("play", 0), std::invalid_argument);
  EXPECT_THROW(MakeSprite("play", 4096), std::invalid_argument);
}

TEST(ProceduralSprites, UndrawnSpritesMatchTheDrawnOnesButForThePixels) {
  // The undrawn form has to agree in what layout and tinting read, the size and the colour, while
  // its pixel array stays empty.
  for (const std::string& name : KnownSpriteNames()) {
    for (int size : {kSpriteSize, 64}) {
      const auto drawn = MakeSprite(name, size);
      const auto undrawn = MakeUndrawnSprite(name, size);
      EXPECT_EQ(undrawn->name, drawn->name);
      EXPECT_EQ(undrawn->width, drawn->width) << name;
      EXPECT_EQ(undrawn->height, drawn->height) << name;
      EXPECT_EQ(undrawn->color, drawn->color) << name;
      EXPECT_EQ(undrawn->procedural, drawn->procedural) << name;
      EXPECT_TRUE(undrawn->pixels.empty()) << name;
    }
  }
  EXPECT_THROW(MakeUndrawnSprite("lightning"), std::invalid_argument);
  EXPECT_THROW(MakeUndrawnSprite("play", 4096), std::invalid_argument);
}

TEST(ProceduralSprites, SpritesDrawnOnDemandGiveTheDrawnPixelsEachTimeTheyAreAsked) {
  for (const std::string& name : KnownSpriteNames()) {
    for (int size : {kSpriteSize, 64}) {
      SCOPED_TRACE(name + " at " + std::to_string(size));
      const auto drawn = MakeSprite(name, size);
      const auto lazy = MakeSpriteDrawnOnDemand(name, size);
      EXPECT_EQ(lazy->name, drawn->name);
      EXPECT_EQ(lazy->width, drawn->width);
      EXPECT_EQ(lazy->height, drawn->height);
      EXPECT_EQ(lazy->color, drawn->color);
      EXPECT_EQ(lazy->procedural, drawn->procedural);
      EXPECT_TRUE(lazy->pixels.empty()) << "keeps no copy";
      EXPECT_TRUE(lazy->HasPixels());
      // The serial is per sprite object, so two sprites with identical pixels still count as
      // different.
      EXPECT_NE(lazy->serial, drawn->serial);
      // What the renderer uploads, twice over (it asks again after dropping a
      // texture it has not used for a while).
      const size_t bytes = static_cast<size_t>(size) * size * 4;
      for (int ask = 0; ask < 2; ++ask) {
        std::vector<uint8_t> made;
        // A sprite without stored pixels fills the caller's buffer and returns a pointer to the
        // result. One that keeps its pixels returns its own array and leaves the buffer empty, as
        // checked further down.
        const uint8_t* upload = lazy->PixelsToUpload(made);
        ASSERT_NE(upload, nullptr);
        ASSERT_EQ(made.size(), bytes);
        EXPECT_TRUE(std::equal(upload, upload + bytes, drawn->pixels.begin())) << "ask " << ask;
      }
      // A sprite that keeps its pixels lends them as they are.
      std::vector<uint8_t> unused;
      EXPECT_EQ(drawn->PixelsToUpload(unused), drawn->pixels.data());
      EXPECT_TRUE(unused.empty());
      EXPECT_TRUE(drawn->HasPixels());
    }
  }
  std::vector<uint8_t> made;
  EXPECT_FALSE(MakeUndrawnSprite("coin")->HasPixels());
  // An undrawn sprite has neither pixels nor a source to make them, so it answers null, unlike one
  // drawn on demand.
  EXPECT_EQ(MakeUndrawnSprite("coin")->PixelsToUpload(made), nullptr);
  EXPECT_THROW(MakeSpriteDrawnOnDemand("lightning"), std::invalid_argument);
  EXPECT_THROW(MakeSpriteDrawnOnDemand("play", 4096), std::invalid_argument);
}

TEST(ProceduralSprites, ASourceOfTheWrongSizeGivesNothingToUpload) {
  auto sprite = MakeSpriteDrawnOnDemand("coin", 32);
  // A 32 by 32 sprite needs 32 × 32 × 4 = 4096 bytes. A source that gives 100 must lead to null,
  // since an upload of the full size would read past the end.
  sprite->pixelSource = [] { return std::vector<uint8_t>(100, 255); };
  std::vector<uint8_t> made;
  EXPECT_EQ(sprite->PixelsToUpload(made), nullptr);
}

// ------------------------------------------------------------------ sounds

TEST(ProceduralSounds, SilentClipsLastExactlyAsLongAsTheHeardOnes) {
  for (const std::string& name : KnownClipNames()) {
    const auto heard = MakeClip(name);
    const auto silent = MakeSilentClip(name);
    EXPECT_EQ(silent->name, heard->name);
    EXPECT_EQ(silent->sampleRate, heard->sampleRate) << name;
    // A silent clip holds no samples yet reports the count it stands for, so code that waits for a
    // sound to finish takes the same time with or without audio.
    EXPECT_EQ(silent->SampleCount(), heard->samples.size()) << name;
    EXPECT_EQ(silent->Length(), heard->Length()) << name;
    EXPECT_TRUE(silent->samples.empty()) << name;
  }
  EXPECT_THROW(MakeSilentClip("thunder"), std::invalid_argument);
}

// One row of the table below: the clip's name, its expected length, and whether it is played
// round. The loop flag selects the seam test in place of the fade test and the way loudness is
// measured.
struct ClipCase {
  const char* name;
  float seconds;
  bool loop;
};

class ProceduralClip : public testing::TestWithParam<ClipCase> {};

/// The clip and every other take of it.
std::vector<engine::AudioClipPtr> Takes(const engine::AudioClipPtr& clip) {
  // The clip itself comes first and its variants after it, so a clip without variants still gives
  // one take to check.
  std::vector<engine::AudioClipPtr> takes{clip};
  takes.insert(takes.end(), clip->variants.begin(), clip->variants.end());
  return takes;
}

TEST_P(ProceduralClip, HasItsLengthStaysInRangeAndIsHeard) {
  const ClipCase c = GetParam();
  const auto clip = MakeClip(c.name);
  EXPECT_EQ(clip->name, c.name);
  EXPECT_EQ(clip->sampleRate, kClipSampleRate);
  EXPECT_EQ(kClipSampleRate, engine::kAudioSampleRate) << "clips are made at the rate the device plays";
  EXPECT_NEAR(clip->Length(), c.seconds, 0.01f);
  for (const auto& take : Takes(clip)) {
    EXPECT_EQ(take->name, c.name) << "another take is still the same sound";
    EXPECT_EQ(take->SampleCount(), clip->SampleCount());
    float peak = 0.0f;
    double energy = 0.0;
    for (float v : take->Floats()) {
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::abs(v), 1.0f);
      peak = std::max(peak, std::abs(v));
      energy += static_cast<double>(v) * v;
    }
    // The peak alone would pass for a single spike in silence, so the mean level over the whole
    // take has a floor as well.
    EXPECT_GT(peak, 0.05f);
    EXPECT_GT(std::sqrt(energy / take->samples.size()), 0.005);
  }
}

TEST_P(ProceduralClip, EndsWithoutAClick) {
  const ClipCase c = GetParam();
  for (const auto& take : Takes(MakeClip(c.name))) {
    const std::vector<float> s = take->Floats();
    ASSERT_GT(s.size(), 2u);
    float largestStep = 0.0f;
    // The largest jump between neighbouring samples is the measure for the loop's seam: a join no
    // rougher than the sound itself is not heard as a click.
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    if (c.loop) {
      // Played round, the last sample runs on into the first.
      const float seam = std::abs(s.front() - s.back());
      EXPECT_LT(seam, 0.05f);
      EXPECT_LE(seam, largestStep);
    } else {
      // A one-shot must die away almost to zero by its last sample. Its start may be up to five
      // times higher, which leaves room for a sharp attack.
      EXPECT_LT(std::abs(s.back()), 0.01f);
      EXPECT_LT(std::abs(s.front()), 0.05f);
    }
  }
}

TEST_P(ProceduralClip, IsZeroMeanUnclippedAndAsLoudAsItsRecipeSays) {
  const ClipCase c = GetParam();
  const ClipLoudnessTarget target = ClipLoudnessTargetFor(c.name);
  EXPECT_EQ(target.loop, c.loop);
  for (const auto& take : Takes(MakeClip(c.name))) {
    const ClipLevels levels = MeasureClip(take->Floats(), take->sampleRate, c.loop);
    EXPECT_LT(levels.peak, 0.97f) << "room is left below full scale";
    // A DC offset thumps at every start and stop; what is left must be far
    // below anything heard.
    EXPECT_LT(std::abs(levels.mean), 2e-4) << "mean " << levels.mean;
    // A loop is judged by its loudness over the whole length, a one-shot by its loudest moment,
    // because the quiet tail of a short effect says little about how loud it seems.
    const double heard = c.loop ? levels.loudness : levels.loudestMoment;
    EXPECT_NEAR(heard, target.lufs, 1.0)
        << "integrated " << levels.loudness << ", loudest moment " << levels.loudestMoment;
  }
}

// A new clip gets the length, click and loudness checks once it has a row here. The last argument
// names the test after the clip, which works because the names hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, ProceduralClip,
                         testing::Values(ClipCase{"explosion", 1.8f, false}, ClipCase{"coin", 0.45f, false},
                                         ClipCase{"engine", 2.0f, true}, ClipCase{"start", 0.8f, false},
                                         ClipCase{"music", 16.0f, true}, ClipCase{"click", 0.05f, false},
                                         ClipCase{"denied", 0.3f, false}, ClipCase{"hiss", 2.0f, true},
                                         ClipCase{"warning", 0.3f, false},
                                         ClipCase{"near_miss", 0.55f, false}, ClipCase{"reward", 0.6f, false},
                                         ClipCase{"game_over", 1.6f, false},
                                         ClipCase{"new_best", 1.8f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProceduralSounds, KnownNamesAllMakeClipsAndOthersAreRefused) {
  for (const std::string& name : KnownClipNames()) EXPECT_EQ(MakeClip(name)->name, name);
  // Compares the pointers, so both calls must return the same clip object. A change to a clip
  // would therefore reach its other users.
  EXPECT_EQ(MakeClip("coin"), MakeClip("coin"));  // made once, then shared
  try {
    MakeClip("Tree");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Tree"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("explosion"), std::string::npos);
  }
}

// --- what a listener hears

std::vector<float> Sine(double hz, double amplitude, double seconds, double offset = 0.0) {
  // Builds a test tone at the clips' own rate. The offset is added to each sample to give the tone
  // a known mean, which the meter should report.
  std::vector<float> s(static_cast<size_t>(seconds * kClipSampleRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(offset + amplitude * std::sin(6.283185307179586 * hz * i / kClipSampleRate));
  return s;
}

TEST(ClipMeter, ReadsKnownSignalsAsTheLoudnessStandardDoes) {
  // A 1 kHz tone at full scale on both speakers reads 0 LUFS; every halving
  // of amplitude takes 6 dB off.
  EXPECT_NEAR(MeasureClip(Sine(997.0, 1.0, 3.0), kClipSampleRate, true).loudness, 0.0, 0.15);
  // A tenth of the amplitude is 20 dB less. The loop flag differs from the call above, and a
  // steady tone must read right either way.
  EXPECT_NEAR(MeasureClip(Sine(997.0, 0.1, 3.0), kClipSampleRate, false).loudness, -20.0, 0.15);
  // The ear's weak bass: the same level at 40 Hz reads several dB quieter.
  EXPECT_LT(MeasureClip(Sine(40.0, 0.1, 3.0), kClipSampleRate, true).loudness, -22.0);
  // Quiet stretches do not drag a sound's loudness down (the gates), but its
  // loudest moment is where it is loud.
  std::vector<float> burst = Sine(997.0, 0.1, 1.0);
  // One second of tone and nine of silence hold a tenth of the energy per second, which without
  // gating would read 10 dB lower, at about -30.
  burst.resize(burst.size() * 10, 0.0f);
  const ClipLevels b = MeasureClip(burst, kClipSampleRate, false);
  EXPECT_NEAR(b.loudness, -20.0, 1.0);
  EXPECT_NEAR(b.loudestMoment, -20.0, 0.2);
  // A DC offset and a clipped peak are both reported.
  const ClipLevels off = MeasureClip(Sine(440.0, 1.0, 1.0, -0.08), kClipSampleRate, true);
  // The shifted sine runs from -1.08 to 0.92, so its mean is -0.08 and its peak lies above 1.
  EXPECT_NEAR(off.mean, -0.08, 1e-3);
  EXPECT_GT(off.peak, 1.0f);
  // Silence has no logarithm, so the meter answers with a fixed floor of -200 instead of minus
  // infinity.
  EXPECT_EQ(MeasureClip(std::vector<float>(1000, 0.0f), kClipSampleRate, false).loudness, -200.0);
}

/// The share of a clip's energy below (or above) `hz`: each sample against
/// the same samples through a fourth-order low-pass.
double EnergyBelow(const std::vector<float>& s, double hz) {
  // The coefficients of one second-order low-pass with a Q of 0.7071, divided by a0 beforehand.
  // The third input coefficient equals b0, which is why b0 appears twice in the sum below.
  const double w = 6.283185307179586 * hz / kClipSampleRate, alpha = std::sin(w) / (2.0 * 0.7071);
  const double c = std::cos(w), a0 = 1.0 + alpha;
  const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
  double low = 0.0, all = 0.0;
  // Two earlier inputs and outputs for each of the two filter stages, starting from silence.
  double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
  for (float v : s) {
    double x = v;
    for (int k = 0; k < 2; ++k) {
      const double y = b0 * x + b1 * x1[k] + b0 * x2[k] - a1 * y1[k] - a2 * y2[k];
      // The history moves on only after y is computed, older values first; moving x1 before x2
      // would lose a sample. The stage's output then becomes the next stage's input, which makes
      // two second-order filters one of fourth order.
      x2[k] = x1[k], x1[k] = x, y2[k] = y1[k], y1[k] = y;
      x = y;
    }
    low += x * x;
    all += static_cast<double>(v) * v;
  }
  // A silent clip has no energy to divide by and counts as having no share below the cutoff.
  return all > 0.0 ? low / all : 0.0;
}

/// RMS of the samples from `from` to `to` seconds.
double RmsBetween(const std::vector<float>& s, double from, double to) {
  // The end is held to the clip's length. A stretch that starts at or after the end leaves b no
  // greater than a and gives 0 instead of a division by zero.
  const size_t a = static_cast<size_t>(from * kClipSampleRate),
               b = std::min(s.size(), size_t(to * kClipSampleRate));
  double e = 0.0;
  for (size_t i = a; i < b; ++i) e += static_cast<double>(s[i]) * s[i];
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0.0;
}

/// `bars` bars of what the sequencer plays: the track, and the track with its layer in full.
struct Played {
  std::vector<float> track, withLayer;
};
Played Sequenced(MusicSequencer::Score score, int bars) {
  MusicSequencer sequencer;
  // Restart selects the score and must come before the first Next, which moves both parts on by
  // one sample per call. Asking for more bars than the score has runs into its second round.
  sequencer.Restart(score);
  Played p;
  const size_t n = MusicSequencer::BarSamples() * static_cast<size_t>(bars);
  for (size_t i = 0; i < n; ++i) {
    float track = 0.0f, layer = 0.0f;
    sequencer.Next(track, layer);
    p.track.push_back(track);
    p.withLayer.push_back(track + layer);
  }
  return p;
}

TEST(MusicSequencer, ThePlayTrackRunsAMinuteAndAHalfInSectionsWithALayerOnItsBeat) {
  const Played play = Sequenced(MusicSequencer::Score::Play, MusicSequencer::kPlayBars);
  const double seconds = static_cast<double>(play.track.size()) / kClipSampleRate;
  EXPECT_GE(seconds, 90.0);
  const ClipLevels track = MeasureClip(play.track, kClipSampleRate, true);
  const ClipLevels full = MeasureClip(play.withLayer, kClipSampleRate, true);
  EXPECT_NEAR(track.loudness, -20.0, 1.0) << "as loud as the scene's loop";
  EXPECT_NEAR(full.loudness - track.loudness, 2.5, 1.0) << "the layer lifts it a little";
  EXPECT_LT(std::max(track.peak, full.peak), 0.9f);
  // Its sections differ: the breakdown (bars 28 to 35, 56-72 s) is far quieter
  // in the drums' high band than the B section before it (24-40 s).
  auto bright = [&](double from, double to) {
    // Multiplies the share of energy above 5 kHz by the level of the stretch, so a passage that is
    // bright but quiet does not count as much as a loud one.
    std::vector<float> part(play.track.begin() + static_cast<long>(from * kClipSampleRate),
                            play.track.begin() + static_cast<long>(to * kClipSampleRate));
    return (1.0 - EnergyBelow(part, 5000.0)) * RmsBetween(play.track, from, to);
  };
  // The window stays two seconds inside the breakdown at both ends, so sounds ringing over from
  // the neighbouring sections do not count.
  EXPECT_LT(bright(58.0, 70.0), 0.5 * bright(24.0, 40.0));
  // Round again, it plays the same bars: made a bar at a time, it is still one track.
  const Played twice = Sequenced(MusicSequencer::Score::Play, MusicSequencer::kPlayBars + 2);
  // A lap is one full round in samples, so the bar that starts there is the first bar again. Only
  // the levels of the two bars are compared, within 0.01, and not their samples.
  const size_t bar = MusicSequencer::BarSamples(), lap = bar * MusicSequencer::kPlayBars;
  EXPECT_NEAR(RmsBetween(twice.track, lap / double(kClipSampleRate), (lap + bar) / double(kClipSampleRate)),
              RmsBetween(twice.track, 0.0, bar / double(kClipSampleRate)), 0.01);

  // The menu's track is a calmer one of its own.
  const Played menu = Sequenced(MusicSequencer::Score::Menu, MusicSequencer::kMenuBars);
  EXPECT_NEAR(MeasureClip(menu.track, kClipSampleRate, true).loudness, -20.0, 1.5);
  EXPECT_LT(1.0 - EnergyBelow(menu.track, 5000.0), 0.5 * (1.0 - EnergyBelow(play.track, 5000.0)));
}

TEST(ProceduralSounds, EachEffectSoundsLikeWhatItIs) {
  // The engine is heard on a phone's small speaker: most of it above 250 Hz.
  const auto& engine = MakeClip("engine")->Floats();
  EXPECT_LT(EnergyBelow(engine, 250.0), 0.25);
  // ... and steady: no wobble in its level from one twentieth of a second to the next.
  double quietest = 1.0, loudest = 0.0;
  // Cuts the two-second loop into windows of a twentieth of a second. The ratio of 1.25 allowed
  // between the loudest and the quietest is about 2 dB.
  for (double t = 0.0; t + 0.05 <= 2.0; t += 0.05) {
    quietest = std::min(quietest, RmsBetween(engine, t, t + 0.05));
    loudest = std::max(loudest, RmsBetween(engine, t, t + 0.05));
  }
  EXPECT_LT(loudest / quietest, 1.25);

  // An explosion cracks, booms low and is still rumbling after a second.
  const auto explosion = MakeClip("explosion");
  ASSERT_GE(explosion->variants.size(), 2u);
  for (const auto& take : Takes(explosion)) {
    const std::vector<float> s = take->Floats();
    EXPECT_GT(EnergyBelow(s, 150.0), 0.2) << "a low boom";
    // ...that a phone's or a laptop's speaker still plays: little below 70 Hz,
    // and at least half its loudness left through a 300 Hz high-pass (loudness
    // halves at every 10 dB lost; this keeps 7 dB of it at most from going).
    EXPECT_LT(EnergyBelow(s, 70.0), 0.2) << "a boom small speakers can play";
    EXPECT_LT(EnergyBelow(s, 300.0), 0.8) << "heard through a 300 Hz high-pass";
    EXPECT_GT(RmsBetween(s, 1.0, 1.3), 0.02 * RmsBetween(s, 0.0, 0.3)) << "a tail past a second";
    // A fortieth of a second is the first 25 ms; more than 15% of its energy has to lie above 1500
    // Hz.
    std::vector<float> onset(s.begin(), s.begin() + kClipSampleRate / 40);
    EXPECT_GT(1.0 - EnergyBelow(onset, 1500.0), 0.15) << "a bright crack at the start";
  }
  // Takes with the same samples would make the repeats pointless, so the first variant must differ
  // from the clip itself.
  EXPECT_NE(explosion->samples, explosion->variants[0]->samples);

  // A coin rings above the tune: the melody's top note is D6 (1175 Hz).
  const auto coin = MakeClip("coin");
  ASSERT_GE(coin->variants.size(), 2u);
  // The cutoff sits a little above the tune's top note, and less than a tenth of the coin's energy
  // may fall below it.
  for (const auto& take : Takes(coin)) EXPECT_LT(EnergyBelow(take->Floats(), 1300.0), 0.1);
}

TEST(ProceduralSounds, AMinuteOfPlayMixesNearMinusSixteenWithEffectsClearOfTheMusic) {
  // Music and engine all along, a coin every two seconds and an explosion
  // every five at the volumes the game plays them (a coin near 0.87, a near
  // explosion at full volume, a far one at half).
  const auto& music = MakeClip("music")->Floats();
  const auto& engine = MakeClip("engine")->Floats();
  const auto& coin = MakeClip("coin")->Floats();
  const auto& explosion = MakeClip("explosion")->Floats();
  const size_t n = static_cast<size_t>(60 * kClipSampleRate);
  std::vector<float> mix(n);
  // The loops repeat by the remainder of the index, and because the sum is not limited here, the
  // peak check below sees how far the mix really goes.
  for (size_t i = 0; i < n; ++i) mix[i] = music[i % music.size()] + engine[i % engine.size()];
  auto add = [&](const std::vector<float>& clip, double at, float volume) {
    const size_t first = static_cast<size_t>(at * kClipSampleRate);
    // Adds a clip on top of the mix and cuts it off at the end of the minute: an explosion at 58.5
    // s lasts 1.8 s and loses its last 0.3 s.
    for (size_t i = 0; i < clip.size() && first + i < n; ++i) mix[first + i] += volume * clip[i];
  };
  for (double t = 1.0; t < 59.0; t += 2.0) add(coin, t, 0.87f);
  // The whole second divided by 5 alternates the volume: 3.5 s gives 0, so half volume, 8.5 s
  // gives 1, so full, and 13.5 s gives 2, so half again.
  for (double t = 3.5; t < 59.0; t += 5.0) add(explosion, t, (static_cast<int>(t) / 5) % 2 ? 1.0f : 0.5f);

  const ClipLevels whole = MeasureClip(mix, kClipSampleRate, false);
  EXPECT_NEAR(whole.loudness, -16.0, 1.5);
  EXPECT_LT(whole.peak, 1.0f) << "the sum of the loudest moments stays under full scale";

  const double musicLufs = MeasureClip(music, kClipSampleRate, true).loudness;
  EXPECT_NEAR(musicLufs, -20.0, 1.0);
  // A volume of 0.87 is about -1.2 dB, which can be added to the loudness instead of measuring a
  // scaled copy.
  const double gain087 = 20.0 * std::log10(0.87);
  const double coinAbove = MeasureClip(coin, kClipSampleRate, false).loudestMoment + gain087 - musicLufs;
  // Needs no such correction, because the comparison is for a near explosion at full volume.
  const double explosionAbove = MeasureClip(explosion, kClipSampleRate, false).loudestMoment - musicLufs;
  EXPECT_GE(coinAbove, 6.0);
  EXPECT_LE(coinAbove, 10.0);
  EXPECT_GE(explosionAbove, 6.0);
  EXPECT_LE(explosionAbove, 10.0);
}

// ------------------------------------------------------------------ font

bool HasTable(std::span<const unsigned char> font, const char* tag) {
  // A TrueType file stores the number of tables big-endian in bytes 4 and 5: 0x00 and 0x0F mean
  // 15. The directory follows the 12-byte header with 16 bytes per table, each entry beginning
  // with its four-letter tag.
  const int tables = font[4] << 8 | font[5];
  for (int i = 0; i < tables; ++i)
    if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0) return true;
  return false;
}

TEST(BundledFont, IsTrueTypeWithOutlinesAndCharacterMap) {
  const auto font = BundledFont();
  // Asserted first, so that the header bytes read below are known to exist.
  ASSERT_GT(font.size(), 10000u);
  // These four bytes are the version 1.0 that marks TrueType outlines; an OpenType font with CFF
  // outlines begins with the letters OTTO instead.
  EXPECT_EQ(font[0], 0x00);
  EXPECT_EQ(font[1], 0x01);
  EXPECT_EQ(font[2], 0x00);
  EXPECT_EQ(font[3], 0x00);
  // The kerning the atlas reads, and the licence records.
  for (const char* tag : {"cmap", "glyf", "loca", "head", "hmtx", "name", "kern"})
    EXPECT_TRUE(HasTable(font, tag)) << tag;
}

}  // namespace
}  // namespace contrail::content
