#pragma once
/// The game's low-poly models, built by code at start: the plane in its skins,
/// the missile kinds, clouds, the coin, the "Defence" pickup and ground tiles.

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

/// The player's plane (about 2.5 units nose to tail, nose toward +z) in skin
/// 0 … kPlaneSkinCount - 1; every skin differs in shape or colours or both.
std::shared_ptr<engine::Mesh> MakePlaneMesh(int skinIndex);

/// Missile kind 1 … 5: from a short red dart (1.2 units) to a long grey
/// missile with two rows of fins (2 units), nose toward +z.
std::shared_ptr<engine::Mesh> MakeMissileMesh(int kind);

/// Cloud 0 … 2: a cluster of white and grey low-poly puffs, 4 to 8 units across,
/// resting on y = 0 at its lowest puff's middle.
std::shared_ptr<engine::Mesh> MakeCloudMesh(int variant);

/// A gold coin about 1 unit across, standing upright and facing ±z.
std::shared_ptr<engine::Mesh> MakeCoinMesh();

/// The "Defence" pickup: a blue shield about 1.2 units tall facing ±z.
std::shared_ptr<engine::Mesh> MakeDefenceMesh();

/// A flat square of `size` × `size` units on y = 0 centred on the origin, in a
/// checker of two close tones so that motion over it shows; variants
/// 0 … kGroundTileVariantCount - 1 differ in their tones. `size` must be > 0.
std::shared_ptr<engine::Mesh> MakeGroundTile(float size, int variant);

}  // namespace contrail::content
