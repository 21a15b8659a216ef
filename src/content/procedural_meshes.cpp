#include "content/procedural_meshes.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace contrail::content {

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;


Vec4 Rgb(int hex) {
  return Vec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, 1.0f);
}

Vec4 Shade(const Vec4& c, float k) { return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.w); }

/// 0 … 1 from a point, the same for the same point, so shared corners of
/// neighbouring faces move alike and leave no cracks.
float Hash(const Vec3& p) {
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

  /// A low-poly ball (an icosahedron split once) stretched by `radii`, its
  /// surface roughened a little; faces facing down are greyer, as under a cloud.
  void Puff(const Vec3& center, const Vec3& radii, const Vec4& top, const Vec4& bottom) {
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
    const auto place = [&](int i) { return center + v[i] * radii * (0.92f + 0.16f * Hash(v[i])); };
    for (const auto& f : split) {
      const Vec3 dir = glm::normalize(v[f[0]] + v[f[1]] + v[f[2]]);
      const float up = dir.y * 0.5f + 0.5f;
      const Vec4 color = glm::mix(bottom, top, up) * Vec4(Vec3(0.97f + 0.03f * Hash(dir * 7.0f)), 1.0f);
      Triangle(place(f[0]), place(f[1]), place(f[2]), color, center);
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

void CheckRange(const char* what, int value, int first, int last) {
  if (value < first || value > last)
    throw std::out_of_range(fmt::format("{} {} is out of range {} … {}", what, value, first, last));
}

// ---------------------------------------------------------------- the plane

struct PlaneShape {
  float bodyRadius;
  float bodyLength;
  int sides;
  float wingSpan;
  float wingRootChord;
  float wingTipChord;
  float wingSweep;   // how far back the tip sits behind the root
  float wingHeight;  // -1 under the body … 1 on top
  float wingZ;       // centre of the root chord
  float dihedral;    // rise of the tip
  bool biplane;
  bool propeller;
  bool twinFins;
  float finHeight;
  float stabiliserSpan;
  float noseLength;  // fraction of the body taken by the tapering nose
};

struct PlanePalette {
  int body, wing, accent, canopy;
};

// Seven builds and twelve colour schemes; skin i takes build i % 7 and scheme
// i % 12, which gives 21 different pairs for the 21 skins.
constexpr PlaneShape kPlaneShapes[] = {
    // classic trainer: straight mid wings, propeller
    {0.20f, 2.5f, 8, 2.6f, 0.55f, 0.38f, 0.05f, 0.0f, 0.25f, 0.06f, false, true, false, 0.42f, 1.0f, 0.25f},
    // jet: swept low wings, twin fins, pointed nose
    {0.18f, 2.6f, 8, 2.0f, 0.85f, 0.28f, 0.55f, -0.4f, 0.05f, 0.0f, false, false, true, 0.40f, 0.9f, 0.38f},
    // biplane: two short wings, propeller, stubby body
    {0.22f, 2.3f, 6, 2.2f, 0.48f, 0.44f, 0.0f, -0.6f, 0.35f, 0.04f, true, true, false, 0.45f, 0.95f, 0.2f},
    // delta: one big triangular wing, no tailplane
    {0.19f, 2.5f, 6, 1.9f, 1.45f, 0.12f, 0.95f, -0.2f, -0.2f, 0.0f, false, false, false, 0.55f, 0.0f, 0.4f},
    // high wing: long wings on top with a clear rise, propeller
    {0.21f, 2.5f, 8, 3.0f, 0.5f, 0.32f, 0.02f, 1.0f, 0.3f, 0.14f, false, true, false, 0.5f, 1.1f, 0.22f},
    // racer: slim long body, short low wings, long nose
    {0.15f, 2.6f, 8, 1.7f, 0.5f, 0.26f, 0.18f, -0.7f, -0.05f, 0.03f, false, true, false, 0.36f, 0.8f, 0.45f},
    // heavy: fat body, stubby wings, twin fins, wide tailplane
    {0.28f, 2.4f, 6, 2.3f, 0.7f, 0.5f, 0.12f, 0.2f, 0.15f, 0.02f, false, false, true, 0.45f, 1.3f, 0.2f},
};

constexpr PlanePalette kPlanePalettes[] = {
    {0xD9352B, 0xF2F2F2, 0x20252B, 0x2A4A6B},  // red and white
    {0x2D6CDF, 0xF5C518, 0xF2F2F2, 0x1B2A3A},  // blue and yellow
    {0x3FA34D, 0xEDEDED, 0x1E5B2A, 0x223344},  // green and white
    {0xF28C28, 0x2B2B2B, 0xF2F2F2, 0x18324A},  // orange and black
    {0x7E4BC4, 0xC8CCD2, 0xF5D142, 0x1B2438},  // purple and silver
    {0xF5D142, 0x2456A6, 0xD9352B, 0x1E2E44},  // yellow and blue
    {0x5B6B3A, 0x7A5C3A, 0x2F3A22, 0x2B3B2B},  // camouflage
    {0xF4F4F4, 0xD9352B, 0x2D6CDF, 0x26415E},  // white with red
    {0x26282C, 0xF28C28, 0xF5D142, 0x3A4F66},  // black and orange
    {0x1FA3A3, 0xF4F4F4, 0x0F5E5E, 0x1A2F40},  // teal and white
    {0xF07AB0, 0xFFFFFF, 0x9B2D6A, 0x2A3550},  // pink and white
    {0xB8BEC6, 0x2D6CDF, 0x3C4048, 0x1C2736},  // silver and blue
};

void AddWing(Builder& b, const PlaneShape& s, float rootY, const Vec4& color) {
  const float rootX = s.bodyRadius * 0.4f;
  const float tipX = s.wingSpan * 0.5f;
  const float rootFront = s.wingZ + s.wingRootChord * 0.5f;
  const float rootBack = s.wingZ - s.wingRootChord * 0.5f;
  const float tipFront = rootFront - s.wingSweep;
  const float tipBack = tipFront - s.wingTipChord;
  const float rootHalf = 0.045f, tipHalf = 0.02f;
  const float tipY = rootY + s.dihedral;
  const size_t mark = b.Mark();
  b.Hexahedron({Vec3(rootX, rootY - rootHalf, rootBack), Vec3(tipX, tipY - tipHalf, tipBack),
                Vec3(rootX, rootY + rootHalf, rootBack), Vec3(tipX, tipY + tipHalf, tipBack),
                Vec3(rootX, rootY - rootHalf, rootFront), Vec3(tipX, tipY - tipHalf, tipFront),
                Vec3(rootX, rootY + rootHalf, rootFront), Vec3(tipX, tipY + tipHalf, tipFront)},
               color);
  b.MirrorXSince(mark);
}

std::shared_ptr<engine::Mesh> BuildPlane(int skinIndex) {
  const PlaneShape& s = kPlaneShapes[skinIndex % 7];
  const PlanePalette& p = kPlanePalettes[skinIndex % 12];
  const Vec4 body = Rgb(p.body), wing = Rgb(p.wing), accent = Rgb(p.accent), canopy = Rgb(p.canopy);
  Builder b(fmt::format("PlaneSkin{}", skinIndex + 1));

  const float half = s.bodyLength * 0.5f;
  const float r = s.bodyRadius;
  const float noseStart = half - s.bodyLength * s.noseLength;
  // Tail high and thin, widest just behind the cockpit, then the nose.
  const std::vector<Builder::Ring> rings = {
      {-half, r * 0.18f, r * 0.55f},
      {-half * 0.45f, r * 0.62f, r * 0.2f},
      {0.05f, r, 0.0f},
      {noseStart, r * 0.95f, 0.0f},
      {half - 0.12f, r * (s.propeller ? 0.62f : 0.35f), 0.0f},
      {half, s.propeller ? r * 0.4f : 0.0f, 0.0f},
  };
  b.Loft(rings, s.sides, 1.1f, [&](int band) {
    if (band == 1) return accent;  // a stripe ahead of the tail
    if (band >= 4) return s.propeller ? Shade(accent, 0.8f) : Shade(body, 0.85f);
    if (band == -1) return Shade(accent, 0.6f);
    return body;
  });

  // Cockpit glass over the widest part of the body.
  const float cy = r * 0.95f;
  b.Hexahedron({Vec3(-r * 0.45f, cy - 0.05f, -0.2f), Vec3(r * 0.45f, cy - 0.05f, -0.2f),
                Vec3(-r * 0.25f, cy + r * 0.55f, -0.05f), Vec3(r * 0.25f, cy + r * 0.55f, -0.05f),
                Vec3(-r * 0.5f, cy - 0.05f, 0.45f), Vec3(r * 0.5f, cy - 0.05f, 0.45f),
                Vec3(-r * 0.3f, cy + r * 0.45f, 0.3f), Vec3(r * 0.3f, cy + r * 0.45f, 0.3f)},
               canopy);

  const float wingY = s.wingHeight * r * 0.85f;
  AddWing(b, s, wingY, wing);
  if (s.biplane) {
    PlaneShape upper = s;
    upper.wingZ += 0.12f;
    AddWing(b, upper, r * 2.1f, wing);
    // Struts between the two wings.
    for (float x : {-s.wingSpan * 0.33f, s.wingSpan * 0.33f})
      b.Box(Vec3(x, (wingY + r * 2.1f) * 0.5f, s.wingZ), Vec3(0.02f, (r * 2.1f - wingY) * 0.5f, 0.02f),
            accent);
  }

  // Tailplane and fins.
  const float tailZ = -half + 0.05f;
  const float tailY = r * 0.5f;
  if (s.stabiliserSpan > 0.0f) {
    const size_t mark = b.Mark();
    b.Hexahedron({Vec3(0.0f, tailY - 0.025f, tailZ), Vec3(s.stabiliserSpan * 0.5f, tailY - 0.015f, tailZ),
                  Vec3(0.0f, tailY + 0.025f, tailZ), Vec3(s.stabiliserSpan * 0.5f, tailY + 0.015f, tailZ),
                  Vec3(0.0f, tailY - 0.025f, tailZ + 0.42f),
                  Vec3(s.stabiliserSpan * 0.5f, tailY - 0.015f, tailZ + 0.22f),
                  Vec3(0.0f, tailY + 0.025f, tailZ + 0.42f),
                  Vec3(s.stabiliserSpan * 0.5f, tailY + 0.015f, tailZ + 0.22f)},
                 wing);
    b.MirrorXSince(mark);
  }
  const auto fin = [&](float x, float lean) {
    const float top = tailY + s.finHeight;
    b.Hexahedron({Vec3(x - 0.025f, tailY, tailZ - 0.02f), Vec3(x + 0.025f, tailY, tailZ - 0.02f),
                  Vec3(x - 0.012f + lean, top, tailZ - 0.08f), Vec3(x + 0.012f + lean, top, tailZ - 0.08f),
                  Vec3(x - 0.025f, tailY, tailZ + 0.5f), Vec3(x + 0.025f, tailY, tailZ + 0.5f),
                  Vec3(x - 0.012f + lean, top, tailZ + 0.12f), Vec3(x + 0.012f + lean, top, tailZ + 0.12f)},
                 accent);
  };
  if (s.twinFins) {
    fin(-r * 0.75f, -0.08f);
    fin(r * 0.75f, 0.08f);
  } else {
    fin(0.0f, 0.0f);
  }

  if (s.propeller) {
    // Two crossed blades in front of the spinner.
    const float z = half + 0.03f;
    b.Box(Vec3(0.0f, 0.0f, z), Vec3(0.04f, r * 2.4f, 0.015f), Shade(accent, 0.7f));
    b.Box(Vec3(0.0f, 0.0f, z), Vec3(r * 2.4f, 0.04f, 0.015f), Shade(accent, 0.7f));
  } else {
    // Exhaust glow at the back of a jet.
    b.Disc(Vec3(0.0f, r * 0.55f, -half - 0.01f), r * 0.2f, 0.02f, 6, Rgb(0xFF9A3C), Rgb(0x444444));
  }
  return b.Build();
}

// ---------------------------------------------------------------- missiles

struct MissileShape {
  float length;
  float radius;
  int sides;
  float noseFraction;
  int finCount;
  float finSpan;
  float finChord;
  bool canards;
  int body, nose, fin, band;
};

constexpr MissileShape kMissileShapes[] = {
    {1.2f, 0.08f, 6, 0.22f, 4, 0.14f, 0.22f, false, 0xD9352B, 0x2B2B2B, 0x8A8F96, 0xF2F2F2},  // red dart
    {1.4f, 0.09f, 8, 0.2f, 4, 0.18f, 0.28f, false, 0xF2F2F2, 0xD9352B, 0xD9352B,
     0xD9352B},  // white, red nose
    {1.6f, 0.10f, 6, 0.25f, 3, 0.26f, 0.34f, false, 0x5B6B3A, 0x1E1E1E, 0x3D4728,
     0xF5D142},  // olive, three fins
    {1.8f, 0.11f, 8, 0.18f, 4, 0.22f, 0.3f, true, 0xF5D142, 0x1E1E1E, 0x1E1E1E,
     0x1E1E1E},                                                                           // yellow and black
    {2.0f, 0.12f, 8, 0.2f, 4, 0.3f, 0.4f, true, 0x5A5F66, 0xF28C28, 0x3A3D42, 0xF28C28},  // heavy grey
};

void AddFins(Builder& b, int count, float radius, float span, float chord, float z, const Vec4& color) {
  for (int i = 0; i < count; ++i) {
    const size_t mark = b.Mark();
    const float x0 = radius * 0.7f, x1 = radius + span;
    b.Hexahedron({Vec3(x0, -0.012f, z), Vec3(x1, -0.008f, z), Vec3(x0, 0.012f, z), Vec3(x1, 0.008f, z),
                  Vec3(x0, -0.012f, z + chord), Vec3(x1, -0.008f, z + chord * 0.35f),
                  Vec3(x0, 0.012f, z + chord), Vec3(x1, 0.008f, z + chord * 0.35f)},
                 color);
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count) + 45.0f;
    b.TransformSince(mark, engine::AngleAxis(angle, Vec3(0, 0, 1)));
  }
}

std::shared_ptr<engine::Mesh> BuildMissile(int kind) {
  const MissileShape& s = kMissileShapes[kind - 1];
  Builder b(fmt::format("Missile{}", kind));
  const float half = s.length * 0.5f;
  const float noseStart = half - s.length * s.noseFraction;
  const std::vector<Builder::Ring> rings = {
      {-half, s.radius * 0.8f},
      {-half + 0.08f, s.radius},
      {-half * 0.2f, s.radius},
      {-half * 0.2f + 0.1f, s.radius},
      {noseStart, s.radius},
      {half - s.length * s.noseFraction * 0.4f, s.radius * 0.55f},
      {half, 0.0f},
  };
  const Vec4 body = Rgb(s.body), nose = Rgb(s.nose), band = Rgb(s.band);
  b.Loft(rings, s.sides, 1.0f, [&](int i) {
    if (i == -1) return Rgb(0x333333);
    if (i == 2) return band;
    if (i >= 4) return nose;
    return body;
  });
  AddFins(b, s.finCount, s.radius, s.finSpan, s.finChord, -half + 0.02f, Rgb(s.fin));
  if (s.canards)
    AddFins(b, 4, s.radius, s.finSpan * 0.45f, s.finChord * 0.5f, noseStart - s.finChord * 0.6f, Rgb(s.fin));
  return b.Build();
}

// ---------------------------------------------------------------- clouds

struct PuffSpec {
  Vec3 center;
  Vec3 radii;
};

std::shared_ptr<engine::Mesh> BuildCloud(int variant) {
  static const std::vector<PuffSpec> kClouds[] = {
      // a round heap, about 5 across
      {{{0.0f, 0.4f, 0.0f}, {1.5f, 1.3f, 1.4f}},
       {{-1.4f, 0.0f, 0.2f}, {1.1f, 0.9f, 1.0f}},
       {{1.4f, 0.0f, -0.1f}, {1.2f, 0.95f, 1.1f}},
       {{0.4f, 1.3f, 0.3f}, {0.9f, 0.8f, 0.9f}},
       {{-0.3f, -0.1f, 1.0f}, {1.0f, 0.8f, 0.9f}}},
      // a long bank, about 8 across
      {{{-3.0f, 0.0f, 0.0f}, {1.0f, 0.8f, 1.0f}},
       {{-1.6f, 0.3f, 0.3f}, {1.3f, 1.1f, 1.2f}},
       {{0.0f, 0.5f, 0.0f}, {1.5f, 1.3f, 1.3f}},
       {{1.6f, 0.25f, -0.3f}, {1.3f, 1.0f, 1.2f}},
       {{3.0f, 0.0f, 0.1f}, {1.0f, 0.8f, 0.9f}},
       {{-0.7f, 1.4f, 0.0f}, {0.9f, 0.8f, 0.9f}},
       {{0.9f, 1.3f, 0.2f}, {0.8f, 0.7f, 0.8f}}},
      // a tall tower, about 4 across
      {{{0.0f, 0.0f, 0.0f}, {1.6f, 1.1f, 1.5f}},
       {{0.2f, 1.4f, 0.1f}, {1.3f, 1.1f, 1.2f}},
       {{-0.2f, 2.6f, -0.1f}, {1.0f, 0.9f, 1.0f}},
       {{1.1f, 0.6f, 0.5f}, {0.8f, 0.7f, 0.8f}}},
  };
  Builder b(fmt::format("Cloud{}", variant + 1));
  const Vec4 top = Rgb(0xFFFFFF), bottom = Rgb(0xB9C2CC);
  for (const PuffSpec& puff : kClouds[variant]) b.Puff(puff.center, puff.radii, top, bottom);
  return b.Build();
}

}  // namespace

std::shared_ptr<engine::Mesh> MakePlaneMesh(int skinIndex) {
  CheckRange("Plane skin", skinIndex, 0, kPlaneSkinCount - 1);
  return BuildPlane(skinIndex);
}

std::shared_ptr<engine::Mesh> MakeMissileMesh(int kind) {
  CheckRange("Missile kind", kind, 1, kMissileKindCount);
  return BuildMissile(kind);
}

std::shared_ptr<engine::Mesh> MakeCloudMesh(int variant) {
  CheckRange("Cloud variant", variant, 0, kCloudVariantCount - 1);
  return BuildCloud(variant);
}

std::shared_ptr<engine::Mesh> MakeCoinMesh() {
  Builder b("Coin");
  const Vec4 gold = Rgb(0xF2B827), rim = Rgb(0xC98A12), face = Rgb(0xFFD54A);
  b.Disc(Vec3(0.0f), 0.5f, 0.06f, 16, gold, rim);
  // The raised middle catches the light differently from the ring around it.
  b.Disc(Vec3(0.0f), 0.32f, 0.085f, 16, face, rim);
  return b.Build();
}

std::shared_ptr<engine::Mesh> MakeDefenceMesh() {
  Builder b("Defence");
  const std::vector<Vec2> outline = {{0.0f, -0.62f}, {0.28f, -0.42f}, {0.45f, -0.1f},
                                     {0.52f, 0.3f},  {0.46f, 0.55f},  {-0.46f, 0.55f},
                                     {-0.52f, 0.3f}, {-0.45f, -0.1f}, {-0.28f, -0.42f}};
  b.Prism(outline, -0.08f, 0.08f, Rgb(0x2F6FE0), Rgb(0x7FB2FF));
  std::vector<Vec2> inner;
  for (const Vec2& v : outline) inner.push_back(v * 0.7f + Vec2(0.0f, 0.02f));
  b.Prism(inner, -0.1f, 0.1f, Rgb(0x4C8DF5), Rgb(0x7FB2FF));
  // A white cross standing out on both faces.
  b.Box(Vec3(0.0f, 0.04f, 0.0f), Vec3(0.06f, 0.26f, 0.125f), Rgb(0xF4F8FF));
  b.Box(Vec3(0.0f, 0.1f, 0.0f), Vec3(0.22f, 0.06f, 0.125f), Rgb(0xF4F8FF));
  return b.Build();
}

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

}  // namespace contrail::content
