// SPDX-License-Identifier: MIT
#pragma once
// What every model of procedural_meshes.h is built with: the flat-shaded
// triangle collector, colours from hex, and the range check on a kind.
// Only the model builders of this folder include it.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/mesh.h"

namespace contrail::content::meshes {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

inline Vec4 Rgb(int hex) {
  return Vec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, 1.0f);
}

inline Vec4 Shade(const Vec4& c, float k) {
  return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.w);
}

/// 0 … 1 from a point, the same for the same point, so shared corners of
/// neighbouring faces move alike and leave no cracks.
inline float Hash(const Vec3& p) {
  const auto q = [](float v) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 1000.0f)));
  };
  uint32_t h = q(p.x) * 73856093u ^ q(p.y) * 19349663u ^ q(p.z) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

/// Collects flat-shaded triangles. Each piece is convex or nearly so, and the
/// caller names a point inside it, which turns every face outward whatever
/// order its corners were listed in.
class Builder {
 public:
  explicit Builder(std::string name) : name_(std::move(name)) {}

  void Triangle(Vec3 a, Vec3 b, Vec3 c, const Vec4& color, const Vec3& inside) {
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (!(len > 1e-7f)) return;  // a sliver has no direction to light
    n /= len;
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    for (const Vec3& p : {a, b, c}) {
      indices_.push_back(static_cast<uint32_t>(positions_.size()));
      positions_.push_back(p);
      normals_.push_back(n);
      colors_.push_back(color);
    }
  }

  void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& color,
            const Vec3& inside) {
    Triangle(a, b, c, color, inside);
    Triangle(a, c, d, color, inside);
  }

  /// Eight corners indexed by bits: 1 = +x side, 2 = +y side, 4 = +z side.
  void Hexahedron(const std::array<Vec3, 8>& p, const Vec4& color) {
    Vec3 inside(0.0f);
    for (const Vec3& v : p) inside += v / 8.0f;
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) Quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], color, inside);
  }

  void Box(const Vec3& center, const Vec3& half, const Vec4& color) {
    std::array<Vec3, 8> p;
    for (int i = 0; i < 8; ++i)
      p[i] = center + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    Hexahedron(p, color);
  }

  /// A convex outline in the x-y plane pushed out from z0 to z1.
  void Prism(const std::vector<Vec2>& outline, float z0, float z1, const Vec4& faceColor,
             const Vec4& sideColor) {
    Vec2 mid(0.0f);
    for (const Vec2& v : outline) mid += v / static_cast<float>(outline.size());
    const Vec3 inside(mid, (z0 + z1) * 0.5f);
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = outline[i], b = outline[(i + 1) % n];
      Quad(Vec3(a, z0), Vec3(b, z0), Vec3(b, z1), Vec3(a, z1), sideColor, inside);
      Triangle(Vec3(mid, z0), Vec3(a, z0), Vec3(b, z0), faceColor, inside);
      Triangle(Vec3(mid, z1), Vec3(a, z1), Vec3(b, z1), faceColor, inside);
    }
  }

  /// A disc of `radius` around the z axis through `center`, `halfDepth` thick.
  void Disc(const Vec3& center, float radius, float halfDepth, int segments, const Vec4& faceColor,
            const Vec4& rimColor) {
    std::vector<Vec2> outline;
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
      outline.emplace_back(center.x + radius * engine::det::Cos(a), center.y + radius * engine::det::Sin(a));
    }
    Prism(outline, center.z - halfDepth, center.z + halfDepth, faceColor, rimColor);
  }

  /// A body of revolution around the z axis: rings of `sides` corners at the
  /// given z, radius and height offset (the last may have radius 0 for a point),
  /// closed at both ends. `bandColor(i)` colours the band from ring i to i + 1;
  /// bands -1 and rings.size() - 1 are the back and front caps.
  struct Ring {
    float z;
    float radius;
    float y = 0.0f;
  };
  template <typename BandColor>
  void Loft(const std::vector<Ring>& rings, int sides, float heightScale, BandColor bandColor) {
    const auto corner = [&](const Ring& r, int k) {
      const float a = 2.0f * engine::kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
      return Vec3(r.radius * engine::det::Cos(a), r.y + r.radius * heightScale * engine::det::Sin(a), r.z);
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
      const Ring& r0 = rings[i];
      const Ring& r1 = rings[i + 1];
      const Vec3 inside(0.0f, (r0.y + r1.y) * 0.5f, (r0.z + r1.z) * 0.5f);
      const Vec4 color = bandColor(static_cast<int>(i));
      for (int k = 0; k < sides; ++k) {
        Quad(corner(r0, k), corner(r0, k + 1), corner(r1, k + 1), corner(r1, k), color, inside);
      }
    }
    const auto cap = [&](const Ring& r, float inward, int band) {
      if (r.radius <= 0.0f) return;
      const Vec3 c(0.0f, r.y, r.z);
      const Vec3 inside = c + Vec3(0.0f, 0.0f, inward);
      for (int k = 0; k < sides; ++k) Triangle(c, corner(r, k), corner(r, k + 1), bandColor(band), inside);
    };
    cap(rings.front(), 0.05f, -1);
    cap(rings.back(), -0.05f, static_cast<int>(rings.size()) - 1);
  }

  /// A soft low-poly ball (an icosahedron split once) stretched by `radii`,
  /// its surface roughened a little. Unlike the other pieces it is shaded
  /// smoothly: each corner has the ball's own normal and a colour from `bottom`
  /// (facing down, as under a cloud) to `top`, so the light rolls over it.
  /// A cloud's puffs seen as one: its flat underside, its top, its middle
  /// and half size (for the shading), and how far each puff's own rounding
  /// gives way to the whole's (0 … 1).
  struct PuffMass {
    float base = 0.0f, top = 1.0f;
    Vec3 center{0.0f}, halfSize{1.0f};
    float blend = 0.5f;
  };

  /// A soft ball (a subdivided icosahedron) of `radii` at `center`, `top`
  /// over `bottom` in colour; with a mass, one puff of it (see PuffMass).
  void Puff(const Vec3& center, const Vec3& radii, const Vec4& top, const Vec4& bottom,
            const PuffMass* mass = nullptr) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : v) p = glm::normalize(p);
    std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::map<std::pair<int, int>, int> midpoints;
    const auto midpoint = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto it = midpoints.find(key);
      if (it != midpoints.end()) return it->second;
      v.push_back(glm::normalize(v[a] + v[b]));
      const int id = static_cast<int>(v.size()) - 1;
      midpoints.emplace(key, id);
      return id;
    };
    std::vector<std::array<int, 3>> split;
    for (const auto& f : faces) {
      const int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
      split.push_back({f[0], ab, ca});
      split.push_back({f[1], bc, ab});
      split.push_back({f[2], ca, bc});
      split.push_back({ab, bc, ca});
    }
    const auto place = [&](int i) {
      Vec3 p = center + v[i] * radii * (0.94f + 0.1f * Hash(v[i]));
      // A mass's puffs share one flat underside (what lies just over it is
      // taken down to it, so no sliver of a face is left at its edge).
      if (mass && p.y < mass->base + 0.08f * radii.y) p.y = mass->base;
      return p;
    };
    // Smooth, so the corners are shared: one vertex for each of the ball's points.
    std::vector<Vec3> at(v.size());
    for (size_t i = 0; i < v.size(); ++i) at[i] = place(static_cast<int>(i));
    for (auto& f : split) {
      const bool outward = glm::dot(glm::cross(at[f[1]] - at[f[0]], at[f[2]] - at[f[0]]),
                                    (at[f[0]] + at[f[1]] + at[f[2]]) / 3.0f - center) >= 0.0f;
      if (!outward) std::swap(f[1], f[2]);
    }
    // The surface's own roundness where a flat underside has cut it: each
    // corner takes the faces around it.
    // The underside is a face of its own: its corners are not shared with
    // the rounded sides, so the crease between them stays sharp.
    const auto onBase = [&](const std::array<int, 3>& f) {
      if (!mass) return false;
      for (int i : f)
        if (at[static_cast<size_t>(i)].y > mass->base) return false;
      return true;
    };
    std::vector<Vec3> around(v.size(), Vec3(0.0f));
    if (mass)
      for (const auto& f : split) {
        const Vec3 face = glm::cross(at[f[1]] - at[f[0]], at[f[2]] - at[f[0]]);
        if (onBase(f) || glm::length(face) < 1e-8f) continue;
        for (int i : f) around[static_cast<size_t>(i)] += glm::normalize(face);
      }
    const uint32_t first = static_cast<uint32_t>(positions_.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const Vec3 p = at[i];
      positions_.push_back(p);
      Vec3 n = glm::normalize(v[i] / radii);
      float height = v[i].y * 0.6f + 0.5f;
      if (mass) {
        if (glm::length(around[i]) > 1e-6f) n = glm::normalize(around[i]);
        // Shaded and coloured as one mass, so the puffs melt into a single
        // cloud instead of each reading as a ball of its own; never so far
        // that a face would be lit from behind (a puff's side buried in the
        // mass would otherwise turn right round).
        const Vec3 out = (p - mass->center) / mass->halfSize;
        const Vec3 whole = glm::length(out) > 1e-4f ? glm::normalize(out) : Vec3(0, 1, 0);
        Vec3 blended = n;
        for (float t = mass->blend; t > 0.02f; t *= 0.5f) {
          blended = glm::normalize(glm::mix(n, whole, t));
          if (glm::dot(blended, n) > 0.7f) break;
          blended = n;
        }
        n = blended;
        height = (p.y - mass->base) / std::max(mass->top - mass->base, 1e-3f);
      }
      normals_.push_back(n);
      colors_.push_back(glm::mix(bottom, top, glm::clamp(height, 0.0f, 1.0f)));
    }
    for (const auto& f : split) {
      if (!onBase(f)) {
        for (int i : f) indices_.push_back(first + static_cast<uint32_t>(i));
        continue;
      }
      for (int i : f) {
        indices_.push_back(static_cast<uint32_t>(positions_.size()));
        positions_.push_back(at[static_cast<size_t>(i)]);
        normals_.push_back(Vec3(0, -1, 0));
        colors_.push_back(bottom);
      }
    }
  }

  size_t Mark() const { return positions_.size(); }

  /// Rotates and moves what was added since `mark`; a rotation keeps faces outward.
  void TransformSince(size_t mark, const Quat& rotation, const Vec3& offset = Vec3(0.0f)) {
    for (size_t i = mark; i < positions_.size(); ++i) {
      positions_[i] = rotation * positions_[i] + offset;
      normals_[i] = glm::normalize(rotation * normals_[i]);
    }
  }

  /// Grows what was added since `mark` by `factor` about the origin.
  void ScaleSince(size_t mark, float factor) {
    for (size_t i = mark; i < positions_.size(); ++i) positions_[i] *= factor;
  }

  /// Copies what was added since `mark` mirrored across x = 0.
  void MirrorXSince(size_t mark) {
    const size_t end = positions_.size();
    for (size_t i = mark; i < end; i += 3) {
      // Mirroring turns a face inside out; listing two corners the other way round undoes it.
      for (size_t k : {i, i + 2, i + 1}) {
        indices_.push_back(static_cast<uint32_t>(positions_.size()));
        positions_.push_back(positions_[k] * Vec3(-1, 1, 1));
        normals_.push_back(normals_[i] * Vec3(-1, 1, 1));
        colors_.push_back(colors_[k]);
      }
    }
  }

  std::shared_ptr<engine::Mesh> Build() {
    // The mesh keeps these for the game's whole run: without the room left
    // over from growing them a triangle at a time.
    positions_.shrink_to_fit();
    normals_.shrink_to_fit();
    colors_.shrink_to_fit();
    indices_.shrink_to_fit();
    return engine::Mesh::Create(std::move(name_), std::move(positions_), std::move(indices_),
                                std::move(normals_), std::move(colors_));
  }

 private:
  std::string name_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec4> colors_;
  std::vector<uint32_t> indices_;
};

inline void CheckRange(const char* what, int value, int first, int last) {
  if (value < first || value > last)
    throw std::out_of_range(fmt::format("{} {} is out of range {} … {}", what, value, first, last));
}

}  // namespace contrail::content::meshes
