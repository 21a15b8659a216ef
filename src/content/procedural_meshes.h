// SPDX-License-Identifier: MIT
#pragma once
/// The game's low-poly models, built by code at start: the plane in its skins,
/// the missile kinds, clouds, the coin, the "Defence" pickup and ground tiles.

#include <cstdint>
#include <memory>

#include "engine/mesh.h"

namespace contrail::content {

// Every model is flat-shaded (each triangle has its own three vertices, so its
// normal is the face's), coloured per vertex, y up and +z forward, in world
// units. Each call builds a new mesh; callers share the result by pointer.
// A kind or variant out of range throws std::out_of_range naming it.

/// One plane skin for each skin key the store can sell.
inline constexpr int kPlaneSkinCount = 21;
inline constexpr int kMissileKindCount = 5;
inline constexpr int kCloudVariantCount = 3;
inline constexpr int kGroundTileVariantCount = 4;
/// Where the ground's surface is drawn, below the height everything flies at.
inline constexpr float kGroundDrawnAt = -3.0f;
/// The plane's models are built at this share of their trainer proportions.
inline constexpr float kPlaneModelScale = 1.35f;
/// Ground looks: each of three road layouts (none, one lane along z, a
/// crossing) in kGroundPatchworkCount patchworks of fields.
inline constexpr int kGroundPatchworkCount = 4;
inline constexpr int kGroundLookCount = 3 * kGroundPatchworkCount;

/// The player's plane (about 3.4 units nose to tail, nose toward +z) in skin
/// 0 … kPlaneSkinCount - 1; every skin differs in shape or colours or both.
std::shared_ptr<engine::Mesh> MakePlaneMesh(int skinIndex);
/// The propeller of skin `skinIndex`'s build, about its hub at the origin
/// (its blades), or null for a jet; it sits in front of
/// the plane's nose, PropellerHubZ along the model's +z.
std::shared_ptr<engine::Mesh> MakePropellerMesh(int skinIndex);
float PropellerHubZ(int skinIndex);

/// Missile kind 1 … 5, nose toward +z: a short fat yellow dart (1.3 units), a
/// slim sky-blue needle, a vermillion missile with delta wings, a long blue
/// one with six fins and canards, a long thick near-black one with two rows of
/// fins (2.4 units). Each kind has its own outline and brightness.
std::shared_ptr<engine::Mesh> MakeMissileMesh(int kind);

/// Cloud 0 … 2: a cluster of soft white puffs, 4 to 8 units across, around
/// y = 0. The puffs are shaded smoothly (their normals are the puffs', not the
/// faces'), the only models that are not flat-shaded.
std::shared_ptr<engine::Mesh> MakeCloudMesh(int variant);

/// A gold coin about 1 unit across, facing ±z and tipped back 30° so that its
/// face shows from above as it spins about y.
/// The least light a coin is shown in (MeshRenderer::selfLight): gold keeps
/// its warmth as the coin turns its face from the sun, where the cool sky and
/// the green ground's light alone would leave it olive.
inline constexpr float kCoinSelfLight = 0.78f;
std::shared_ptr<engine::Mesh> MakeCoinMesh();

/// The "Defence" pickup: a white-rimmed blue and cyan shield about 1.3 units
/// tall, facing ±z and tipped back like the coin.
std::shared_ptr<engine::Mesh> MakeDefenceMesh();

/// A flat square of `size` × `size` units on y = 0 centred on the origin, in a
/// checker of two close tones so that motion over it shows; variants
/// 0 … kGroundTileVariantCount - 1 differ in their tones. `size` must be > 0.
std::shared_ptr<engine::Mesh> MakeGroundTile(float size, int variant);

/// A ground tile of `size` × `size` units centred on the origin, its surface on
/// y = 0: a patchwork of fields (crops in rows, meadows, a wood, a farm with a
/// house and a barn, a pond) between hedgerows, and for looks
/// kGroundPatchworkCount and up a paved lane along z through the middle (and
/// for 2 × kGroundPatchworkCount and up a second one along x). Trees and roofs
/// rise at most about 2.5 units. `size` must be > 0.
std::shared_ptr<engine::Mesh> MakeGroundLook(float size, int look);

/// What the ground tile in a cell shows: a look and a turn about y in quarters.
struct GroundLookChoice {
  int look = 0;
  int quarterTurns = 0;
};
/// A fixed choice for the tile in the cell (`row` along x, `column` along z):
/// the same cell always looks the same, and lanes join up from tile to tile
/// (every tile of a row of x has its lane along z, or none; likewise for x).
GroundLookChoice GroundLookForCell(int32_t row, int32_t column);

/// The pointer toward a missile of `kind`: a flat badge in the ground plane,
/// tip toward +z, about 2 units long, in the missile's colour with a mark of
/// the kind (a dot, a bar, a triangle, a ring, a square), unlit.
std::shared_ptr<engine::Mesh> MakeMissilePointer(int kind);

}  // namespace contrail::content
