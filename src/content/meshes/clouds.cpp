// SPDX-License-Identifier: MIT
// The clouds: puffs shaded as one soft mass over a flat underside.

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "content/meshes/mesh_builder.h"
#include "content/procedural_meshes.h"

namespace contrail::content {

using namespace meshes;

namespace {

struct PuffSpec {
  Vec3 center;
  Vec3 radii;
};

std::shared_ptr<engine::Mesh> BuildCloud(int variant) {
  // Puffs around the collider's middle (y = 0): a wide flat-bottomed base,
  // rounder heaps on top, small puffs at the edges to soften the outline.
  static const std::vector<PuffSpec> kClouds[] = {
      // a round heap, about 5 across
      {{{0.0f, 0.3f, 0.0f}, {1.5f, 1.2f, 1.4f}},
       {{-1.4f, -0.1f, 0.2f}, {1.1f, 0.8f, 1.0f}},
       {{1.4f, -0.1f, -0.1f}, {1.2f, 0.85f, 1.1f}},
       {{0.4f, 1.2f, 0.3f}, {0.95f, 0.85f, 0.9f}},
       {{-0.3f, -0.2f, 1.0f}, {1.0f, 0.7f, 0.9f}},
       {{0.5f, -0.2f, -1.0f}, {0.9f, 0.65f, 0.8f}},
       {{-0.6f, 1.0f, -0.4f}, {0.7f, 0.6f, 0.7f}},
       {{-2.2f, -0.3f, -0.3f}, {0.55f, 0.45f, 0.55f}},
       {{2.3f, -0.3f, 0.4f}, {0.6f, 0.45f, 0.55f}},
       {{0.9f, -0.3f, 1.3f}, {0.6f, 0.45f, 0.55f}},
       {{-1.0f, -0.3f, -1.2f}, {0.55f, 0.4f, 0.5f}}},
      // a long bank, about 8 across
      {{{-3.0f, -0.1f, 0.0f}, {1.0f, 0.7f, 1.0f}},
       {{-1.6f, 0.2f, 0.3f}, {1.3f, 1.0f, 1.2f}},
       {{0.0f, 0.4f, 0.0f}, {1.5f, 1.2f, 1.3f}},
       {{1.6f, 0.15f, -0.3f}, {1.3f, 0.95f, 1.2f}},
       {{3.0f, -0.1f, 0.1f}, {1.0f, 0.7f, 0.9f}},
       {{-0.7f, 1.3f, 0.0f}, {0.9f, 0.8f, 0.9f}},
       {{0.9f, 1.2f, 0.2f}, {0.8f, 0.7f, 0.8f}},
       {{-3.9f, -0.3f, -0.4f}, {0.5f, 0.4f, 0.5f}},
       {{3.9f, -0.3f, 0.5f}, {0.5f, 0.4f, 0.5f}},
       {{-0.8f, -0.2f, 1.3f}, {0.8f, 0.55f, 0.6f}},
       {{0.8f, -0.2f, -1.3f}, {0.8f, 0.55f, 0.6f}},
       {{2.2f, 0.8f, 0.4f}, {0.6f, 0.55f, 0.6f}}},
      // a tall tower, about 4 across
      {{{0.0f, -0.1f, 0.0f}, {1.6f, 1.0f, 1.5f}},
       {{0.2f, 1.2f, 0.1f}, {1.3f, 1.1f, 1.2f}},
       {{-0.2f, 2.4f, -0.1f}, {1.0f, 0.9f, 1.0f}},
       {{1.1f, 0.5f, 0.5f}, {0.8f, 0.7f, 0.8f}},
       {{-1.1f, 0.3f, -0.5f}, {0.85f, 0.7f, 0.8f}},
       {{0.6f, 3.1f, 0.3f}, {0.6f, 0.55f, 0.6f}},
       {{-0.9f, 1.7f, 0.5f}, {0.6f, 0.55f, 0.6f}},
       {{1.9f, -0.3f, -0.3f}, {0.55f, 0.4f, 0.5f}},
       {{-0.4f, -0.3f, 1.6f}, {0.6f, 0.45f, 0.5f}}},
  };
  Builder b(fmt::format("Cloud{}", variant + 1));
  const Vec4 top = Rgb(0xFFFFFF), bottom = Rgb(0xC9D6E6);
  const std::vector<PuffSpec>& puffs = kClouds[variant];
  // The whole cloud's extent: its flat underside cuts the lowest puffs a
  // little above their bottoms.
  Vec3 low(1e9f), high(-1e9f);
  for (const PuffSpec& puff : puffs) {
    low = glm::min(low, puff.center - puff.radii);
    high = glm::max(high, puff.center + puff.radii);
  }
  Builder::PuffMass mass;
  mass.base = low.y + 0.45f * (puffs.front().radii.y);
  mass.top = high.y;
  mass.center = Vec3(0.5f * (low.x + high.x), mass.base, 0.5f * (low.z + high.z));
  mass.halfSize = glm::max(0.5f * (high - low), Vec3(0.5f));
  mass.blend = 0.8f;
  // Heaped a little lower than round balls, as a fair-weather cloud is.
  for (const PuffSpec& puff : puffs)
    b.Puff(puff.center, puff.radii * Vec3(1.0f, 0.85f, 1.0f), top, bottom, &mass);
  return b.Build();
}

}  // namespace

std::shared_ptr<engine::Mesh> MakeCloudMesh(int variant) {
  CheckRange("Cloud variant", variant, 0, kCloudVariantCount - 1);
  return BuildCloud(variant);
}

}  // namespace contrail::content
