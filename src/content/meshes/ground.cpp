// SPDX-License-Identifier: MIT
// The ground under the plane: the checkered tiles, and the landscape of fields, farms and lanes
// with the choice of a look for each cell.

#include <fmt/format.h>

#include <algorithm>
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

uint32_t MixBits(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

/// 0 … 1, the same for the same four numbers.
float Pick(int a, int b, int c, int d) {
  const uint32_t h =
      MixBits(static_cast<uint32_t>(a) * 0x9E3779B1u ^ MixBits(static_cast<uint32_t>(b) + 0x68E31DA4u) ^
              MixBits(static_cast<uint32_t>(c) * 0x1B56C4E9u + static_cast<uint32_t>(d)));
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// What lies flat on the fields is layered a few hundredths above them, all
// below the renderer's shadows, which are drawn 0.04 above the ground.
constexpr float kGroundPatch = 0.005f;  // grass patches, yards, shores
constexpr float kGroundShade = 0.01f;   // painted shadows of trees and houses, water
constexpr float kGroundVerge = 0.015f;  // verges, ripples
constexpr float kGroundPaving = 0.02f;
constexpr float kGroundMarking = 0.025f;

enum class Parcel { Meadow, Crop, Wood, Farm, Pond };

struct CropTones {
  int a, b;
};
constexpr CropTones kCrops[] = {
    {0xA9CF60, 0x97C055},  // young crop
    {0xE8C45C, 0xD9B24A},  // wheat
    {0xEED95A, 0xE0C945},  // rapeseed
    {0xB9875A, 0xA7774D},  // ploughed soil
    {0x8DC25A, 0x7FB44F},  // grass ley
};

class LandscapeBuilder {
 public:
  LandscapeBuilder(Builder& b, int look, float half) : b_(b), look_(look), half_(half) {}

  void FlatQuad(float x0, float z0, float x1, float z1, float y, const Vec4& color) {
    b_.Quad(Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1), color,
            Vec3((x0 + x1) * 0.5f, y - 1.0f, (z0 + z1) * 0.5f));
  }

  /// A flat polygon of `sides` corners around (x, z), its radius varying by `rough`.
  void FlatBlob(float x, float z, float radius, int sides, float rough, float y, const Vec4& color,
                int seed) {
    const Vec3 c(x, y, z);
    for (int i = 0; i < sides; ++i) {
      const auto corner = [&](int k) {
        const float a = 2.0f * engine::kPi * static_cast<float>(k) / static_cast<float>(sides);
        const float r = radius * (1.0f - rough + 2.0f * rough * Pick(seed, k % sides, 7, look_));
        return Vec3(x + r * std::cos(a), y, z + r * std::sin(a));
      };
      b_.Triangle(c, corner(i), corner(i + 1), color, c - Vec3(0.0f, 1.0f, 0.0f));
    }
  }

  /// A low-poly tree: a six-sided cone of foliage with its shadow on the grass.
  void Tree(float x, float z, float radius, int seed) {
    // Kept inside the tile with its shadow, so that nothing hangs over a neighbour.
    const float room = half_ - radius * 1.5f;
    x = glm::clamp(x, -room, room);
    z = glm::clamp(z, -room, room);
    const Vec4 leaves = Rgb(Pick(seed, 1, 2, look_) < 0.5f ? 0x3F8F45 : 0x56A84C);
    FlatBlob(x + radius * 0.45f, z - radius * 0.35f, radius * 0.95f, 5, 0.1f, kGroundShade, Rgb(0x4E8A3A),
             seed);
    const float base = 0.35f, height = radius * 1.3f;
    const Vec3 top(x, base + height, z);
    const Vec3 inside(x, base + height * 0.3f, z);
    for (int i = 0; i < 6; ++i) {
      const auto corner = [&](int k) {
        const float a = 2.0f * engine::kPi * (static_cast<float>(k) + 0.5f * Pick(seed, 3, 0, 0)) / 6.0f;
        return Vec3(x + radius * std::cos(a), base, z + radius * std::sin(a));
      };
      b_.Triangle(top, corner(i), corner(i + 1), leaves, inside);
    }
  }

  /// A house or barn: four walls and a pitched roof, ridge along x.
  void Building(float x, float z, float w, float d, float h, const Vec4& wall, const Vec4& roof) {
    FlatQuad(x - w * 0.3f, z - d * 0.78f, x + w * 0.73f, z + d * 0.28f, kGroundShade, Rgb(0x5E8F45));
    const Vec3 inside(x, h * 0.5f, z);
    const float x0 = x - w * 0.5f, x1 = x + w * 0.5f, z0 = z - d * 0.5f, z1 = z + d * 0.5f;
    b_.Quad(Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x1, h, z0), Vec3(x0, h, z0), wall, inside);
    b_.Quad(Vec3(x0, 0, z1), Vec3(x1, 0, z1), Vec3(x1, h, z1), Vec3(x0, h, z1), wall, inside);
    b_.Quad(Vec3(x0, 0, z0), Vec3(x0, 0, z1), Vec3(x0, h, z1), Vec3(x0, h, z0), Shade(wall, 0.9f), inside);
    b_.Quad(Vec3(x1, 0, z0), Vec3(x1, 0, z1), Vec3(x1, h, z1), Vec3(x1, h, z0), Shade(wall, 0.9f), inside);
    // The roof overhangs a little; its two slopes and the gable ends.
    const float o = w * 0.06f, ridge = h + d * 0.45f;
    const Vec3 r0(x0 - o, ridge, z), r1(x1 + o, ridge, z);
    const Vec3 roofInside(x, h, z);
    b_.Quad(Vec3(x0 - o, h, z0 - o), Vec3(x1 + o, h, z0 - o), r1, r0, Shade(roof, 0.88f), roofInside);
    b_.Quad(Vec3(x0 - o, h, z1 + o), Vec3(x1 + o, h, z1 + o), r1, r0, roof, roofInside);
    b_.Triangle(Vec3(x0, h, z0), Vec3(x0, h, z1), Vec3(x0, ridge, z), Shade(wall, 0.9f), roofInside);
    b_.Triangle(Vec3(x1, h, z0), Vec3(x1, h, z1), Vec3(x1, ridge, z), Shade(wall, 0.9f), roofInside);
  }

 private:
  Builder& b_;
  int look_;
  float half_;
};

}  // namespace

std::shared_ptr<engine::Mesh> MakeGroundTile(float size, int variant) {
  if (!(size > 0.0f) || !std::isfinite(size))
    throw std::invalid_argument(
        fmt::format("Ground tile size must be a positive number of units, got {}", size));
  CheckRange("Ground tile variant", variant, 0, kGroundTileVariantCount - 1);
  static constexpr int kTones[kGroundTileVariantCount][2] = {
      {0x6FAF4E, 0x64A346},  // grass
      {0x8FA548, 0x829A40},  // dry meadow
      {0xD8C08A, 0xCDB47C},  // sand
      {0x5E9C5A, 0x548F50},  // dark fields
  };
  Builder b(fmt::format("GroundTile{}", variant + 1));
  constexpr int kCells = 4;
  const float cell = size / kCells;
  const float origin = -size * 0.5f;
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const float x0 = origin + cell * static_cast<float>(i), z0 = origin + cell * static_cast<float>(j);
      const float x1 = x0 + cell, z1 = z0 + cell;
      const Vec4 tone = Rgb(kTones[variant][(i + j) % 2]);
      const float jitter = 0.96f + 0.08f * Hash(Vec3(static_cast<float>(i), static_cast<float>(variant),
                                                     static_cast<float>(j)));
      const Vec3 below((x0 + x1) * 0.5f, -1.0f, (z0 + z1) * 0.5f);
      b.Quad(Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x1, 0, z1), Vec3(x0, 0, z1), Shade(tone, jitter), below);
    }
  }
  return b.Build();
}

std::shared_ptr<engine::Mesh> MakeGroundLook(float size, int look) {
  if (!(size > 0.0f) || !std::isfinite(size))
    throw std::invalid_argument(
        fmt::format("Ground tile size must be a positive number of units, got {}", size));
  CheckRange("Ground look", look, 0, kGroundLookCount - 1);
  const int roads = look / kGroundPatchworkCount;  // 0 none, 1 one along z, 2 a crossing
  const int seed = look % kGroundPatchworkCount;
  Builder b(fmt::format("GroundLook{}", look + 1));
  LandscapeBuilder land(b, look, size * 0.5f);
  constexpr int kParcels = 4;
  const float half = size * 0.5f;
  const float cell = size / kParcels;
  const float hedge = size * 0.008f;  // half the width of a hedgerow
  const float u = size / 40.0f;       // the features are sized for a 40-unit tile
  const Vec4 hedgeColor = Rgb(0x5E9A3E);

  // Hedgerows along the parcels' edges (the tile's own edge gets half of one,
  // its neighbour the other half), drawn once each so nothing lies on top.
  for (int k = 0; k <= kParcels; ++k) {
    const float x = -half + cell * static_cast<float>(k);
    land.FlatQuad(std::max(-half, x - hedge), -half, std::min(half, x + hedge), half, 0.0f, hedgeColor);
  }
  for (int k = 0; k <= kParcels; ++k) {
    const float z = -half + cell * static_cast<float>(k);
    for (int i = 0; i < kParcels; ++i) {
      const float x0 = -half + cell * static_cast<float>(i) + hedge, x1 = x0 + cell - 2.0f * hedge;
      land.FlatQuad(x0, std::max(-half, z - hedge), x1, std::min(half, z + hedge), 0.0f, hedgeColor);
    }
  }

  int woods = 0, farms = 0, ponds = 0;
  for (int i = 0; i < kParcels; ++i) {
    for (int j = 0; j < kParcels; ++j) {
      const float x0 = -half + cell * static_cast<float>(i) + hedge,
                  z0 = -half + cell * static_cast<float>(j) + hedge;
      const float x1 = x0 + cell - 2.0f * hedge, z1 = z0 + cell - 2.0f * hedge;
      const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;
      // Which parcels a road runs beside: their features keep clear of it.
      const bool byRoad = (roads >= 1 && (i == 1 || i == 2)) || (roads == 2 && (j == 1 || j == 2));
      const float roll = Pick(seed, i, j, 11);
      Parcel kind = roll < 0.34f   ? Parcel::Meadow
                    : roll < 0.78f ? Parcel::Crop
                    : roll < 0.88f ? Parcel::Wood
                    : roll < 0.95f ? Parcel::Farm
                                   : Parcel::Pond;
      if (kind == Parcel::Wood && (woods >= 2 || byRoad)) kind = Parcel::Meadow;
      if (kind == Parcel::Farm && farms >= 1) kind = Parcel::Crop;
      if (kind == Parcel::Pond && (ponds >= 1 || byRoad)) kind = Parcel::Meadow;
      // Each patchwork has one farm and one pond of its own somewhere.
      if (!byRoad && farms == 0 && i == (seed + 1) % kParcels && j == (seed * 3) % kParcels)
        kind = Parcel::Farm;
      if (!byRoad && ponds == 0 && roads == 0 && i == (seed + 3) % kParcels && j == (seed + 2) % kParcels)
        kind = Parcel::Pond;
      const float tone = 0.96f + 0.07f * Pick(seed, i, j, 5);

      if (kind == Parcel::Crop) {
        const CropTones& crop = kCrops[static_cast<int>(Pick(seed, i, j, 3) * 4.999f)];
        const bool alongX = Pick(seed, i, j, 4) < 0.5f;
        constexpr int kRows = 7;
        for (int r = 0; r < kRows; ++r) {
          const float t0 = static_cast<float>(r) / kRows, t1 = static_cast<float>(r + 1) / kRows;
          const Vec4 c = Shade(Rgb(r % 2 ? crop.a : crop.b), tone);
          if (alongX)
            land.FlatQuad(x0, glm::mix(z0, z1, t0), x1, glm::mix(z0, z1, t1), 0.0f, c);
          else
            land.FlatQuad(glm::mix(x0, x1, t0), z0, glm::mix(x0, x1, t1), z1, 0.0f, c);
        }
        continue;
      }
      land.FlatQuad(x0, z0, x1, z1, 0.0f, Shade(Rgb(kind == Parcel::Wood ? 0x7AB24C : 0x8DC25A), tone));
      const int s = seed * 97 + i * 13 + j;
      switch (kind) {
        case Parcel::Meadow: {
          // A lone tree or two, and a darker patch of grass.
          land.FlatBlob(glm::mix(x0, x1, 0.3f + 0.4f * Pick(s, 1, 0, 0)),
                        glm::mix(z0, z1, 0.3f + 0.4f * Pick(s, 2, 0, 0)), cell * 0.22f, 7, 0.3f, kGroundPatch,
                        Shade(Rgb(0x84BA53), tone), s);
          if (byRoad) break;
          const int trees = static_cast<int>(Pick(s, 3, 0, 0) * 2.99f);
          for (int t = 0; t < trees; ++t)
            land.Tree(glm::mix(x0, x1, 0.15f + 0.7f * Pick(s, t, 4, 0)),
                      glm::mix(z0, z1, 0.15f + 0.7f * Pick(s, t, 5, 0)), u * (0.9f + 0.4f * Pick(s, t, 6, 0)),
                      s + t);
          break;
        }
        case Parcel::Wood: {
          ++woods;
          for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c) {
              const int t = a * 3 + c;
              land.Tree(glm::mix(x0, x1, (static_cast<float>(a) + 0.25f + 0.5f * Pick(s, t, 1, 1)) / 3.0f),
                        glm::mix(z0, z1, (static_cast<float>(c) + 0.25f + 0.5f * Pick(s, t, 2, 1)) / 3.0f),
                        u * (1.1f + 0.5f * Pick(s, t, 3, 1)), s + t);
            }
          break;
        }
        case Parcel::Farm: {
          ++farms;
          land.FlatQuad(cx - cell * 0.3f, cz - cell * 0.3f, cx + cell * 0.3f, cz + cell * 0.15f, kGroundPatch,
                        Rgb(0xD3BC8E));  // the yard
          land.Building(cx - cell * 0.12f, cz + cell * 0.05f, 2.6f * u, 1.8f * u, 1.2f * u, Rgb(0xF1E6CF),
                        Rgb(0xC8553D));
          land.Building(cx + cell * 0.15f, cz - cell * 0.16f, 3.4f * u, 2.4f * u, 1.6f * u, Rgb(0xB23A2E),
                        Rgb(0x8A9096));
          land.Tree(cx - cell * 0.35f, cz + cell * 0.32f, u * 1.2f, s);
          land.Tree(cx + cell * 0.33f, cz + cell * 0.3f, u * 1.0f, s + 1);
          break;
        }
        case Parcel::Pond: {
          ++ponds;
          land.FlatBlob(cx, cz, cell * 0.42f, 11, 0.12f, kGroundPatch, Rgb(0xE6D7A3), s);
          land.FlatBlob(cx, cz, cell * 0.36f, 11, 0.12f, kGroundShade, Rgb(0x4FA9DA), s);
          land.FlatBlob(cx - cell * 0.05f, cz + cell * 0.04f, cell * 0.18f, 7, 0.2f, kGroundVerge,
                        Rgb(0x6BBCE6), s + 1);
          break;
        }
        case Parcel::Crop:
          break;
      }
    }
  }

  // Paved lanes through the middle with a dashed centre line, which shows
  // the speed as it runs by.
  const float road = 1.2f * u, verge = 1.5f * u;
  const auto lane = [&](bool alongZ) {
    const auto quad = [&](float a0, float a1, float w, float y, const Vec4& c) {
      if (alongZ)
        land.FlatQuad(-w, a0, w, a1, y, c);
      else
        land.FlatQuad(a0, -w, a1, w, y, c);
    };
    const bool crossing = roads == 2;
    // A crossing road stops short of the first one's verges.
    const auto span = [&](float a0, float a1, float w, float y, const Vec4& c) {
      if (crossing && !alongZ) {
        quad(a0, -verge, w, y, c);
        quad(verge, a1, w, y, c);
      } else {
        quad(a0, a1, w, y, c);
      }
    };
    span(-half, half, verge, kGroundVerge, Rgb(0xD3BC8E));
    span(-half, half, road, kGroundPaving, Rgb(0x7D7871));
    constexpr int kDashes = 10;
    for (int k = 0; k < kDashes; ++k) {
      const float a0 = -half + size * (static_cast<float>(k) + 0.25f) / kDashes;
      const float a1 = a0 + size * 0.5f / kDashes;
      if (crossing && a1 > -verge && a0 < verge) continue;
      quad(a0, a1, 0.1f * u, kGroundMarking, Rgb(0xEDE6D6));
    }
  };
  if (roads >= 1) lane(true);
  if (roads == 2) lane(false);
  return b.Build();
}

GroundLookChoice GroundLookForCell(int32_t row, int32_t column) {
  // Lanes run the whole way along a line of tiles: along z through some rows
  // of x, along x through some columns of z (a turn of a quarter makes one
  // into the other), so they join up from tile to tile.
  const bool alongZ = Pick(row, 0, 17, 3) < 0.3f;
  const bool alongX = Pick(0, column, 19, 5) < 0.25f;
  const int patchwork = static_cast<int>(Pick(row, column, 23, 7) * (kGroundPatchworkCount - 0.001f));
  const int turn = static_cast<int>(Pick(row, column, 29, 11) * 3.999f);
  if (alongZ && alongX) return {2 * kGroundPatchworkCount + patchwork, turn};
  if (alongZ) return {kGroundPatchworkCount + patchwork, (turn & 1) * 2};
  if (alongX) return {kGroundPatchworkCount + patchwork, 1 + (turn & 1) * 2};
  return {patchwork, turn};
}

}  // namespace contrail::content
