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

  /// A soft low-poly ball (an icosahedron split once) stretched by `radii`,
  /// its surface roughened a little. Unlike the other pieces it is shaded
  /// smoothly: each corner has the ball's own normal and a colour from `bottom`
  /// (facing down, as under a cloud) to `top`, so the light rolls over it.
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
    const auto place = [&](int i) { return center + v[i] * radii * (0.94f + 0.1f * Hash(v[i])); };
    // Smooth, so the corners are shared: one vertex for each of the ball's points.
    const uint32_t first = static_cast<uint32_t>(positions_.size());
    for (size_t i = 0; i < v.size(); ++i) {
      positions_.push_back(place(static_cast<int>(i)));
      normals_.push_back(glm::normalize(v[i] / radii));
      colors_.push_back(glm::mix(bottom, top, glm::clamp(v[i].y * 0.6f + 0.5f, 0.0f, 1.0f)));
    }
    for (const auto& f : split) {
      const Vec3 a = place(f[0]), b = place(f[1]), c = place(f[2]);
      const bool outward = glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - center) >= 0.0f;
      for (int i : outward ? f : std::array<int, 3>{f[0], f[2], f[1]})
        indices_.push_back(first + static_cast<uint32_t>(i));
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
    {0.2f, 2.6f, 8, 2.5f, 1.0f, 0.32f, 0.5f, -0.4f, 0.1f, 0.0f, false, false, true, 0.40f, 1.25f, 0.34f},
    // biplane: two short wings, propeller, stubby body
    {0.22f, 2.3f, 6, 2.2f, 0.48f, 0.44f, 0.0f, -0.6f, 0.35f, 0.04f, true, true, false, 0.45f, 0.95f, 0.2f},
    // delta: one big triangular wing, no tailplane
    {0.19f, 2.5f, 6, 2.3f, 1.45f, 0.12f, 0.95f, -0.2f, -0.2f, 0.0f, false, false, false, 0.55f, 0.0f, 0.4f},
    // high wing: long wings on top with a clear rise, propeller
    {0.21f, 2.5f, 8, 3.0f, 0.5f, 0.32f, 0.02f, 1.0f, 0.3f, 0.14f, false, true, false, 0.5f, 1.1f, 0.22f},
    // racer: slim long body, short low wings, long nose
    {0.15f, 2.6f, 8, 2.5f, 0.5f, 0.26f, 0.18f, -0.7f, -0.05f, 0.03f, false, true, false, 0.36f, 0.9f, 0.45f},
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
  // Built at a trainer's proportions, shown a third larger so that it reads on a phone.
  b.ScaleSince(0, kPlaneModelScale);
  return b.Build();
}

// ---------------------------------------------------------------- missiles

// Each kind differs from the others in its outline from above (length,
// thickness, fins, nose) and in its brightness, so the kinds tell apart also
// in grey; the colours are from a colour-blind-safe set.
struct MissileShape {
  float length;
  float radius;
  int sides;
  float noseFraction;
  float noseTip;  // radius left at the nose's end, as a share of the body's (0 for a point)
  int finCount;
  float finSpan;
  float finChord;
  float finSweep;  // how far back the fin's tip sits, as a share of its chord
  int midFins;     // a second row of fins (or wings) halfway along, 0 for none
  float midSpan;
  float midChord;
  int body, nose, fin, band;
};

constexpr MissileShape kMissileShapes[] = {
    // yellow: a short fat dart with a blunt round nose and three small fins
    {1.3f, 0.2f, 8, 0.28f, 0.35f, 3, 0.22f, 0.32f, 0.6f, 0, 0.0f, 0.0f, 0xF0E442, 0xF8F2A0, 0xE4D63C,
     0xFFFFFF},
    // sky blue: a slim needle with a long sharp nose and four long narrow fins
    {1.6f, 0.08f, 6, 0.4f, 0.0f, 4, 0.26f, 0.55f, 0.8f, 0, 0.0f, 0.0f, 0x56B4E9, 0xF2F2F2, 0x3E90C0,
     0x2A5F80},
    // vermillion: a cone nose and big delta wings halfway along, small tail fins
    {1.8f, 0.11f, 8, 0.22f, 0.0f, 4, 0.14f, 0.22f, 0.5f, 2, 0.4f, 0.7f, 0xD55E00, 0x7A3600, 0x9E4400,
     0xF2F2F2},
    // blue: a long body with an ogive nose, a ring of six tail fins and canards
    {2.1f, 0.12f, 8, 0.26f, 0.0f, 6, 0.24f, 0.36f, 0.55f, 4, 0.12f, 0.18f, 0x0072B2, 0xDDEBF5, 0x004C78,
     0xDDEBF5},
    // near black: long and thick with a flat nose, a white band and two rows of big fins
    {2.4f, 0.18f, 8, 0.12f, 0.55f, 4, 0.34f, 0.5f, 0.4f, 4, 0.26f, 0.4f, 0x2A2A2E, 0x3A3A40, 0x1A1A1E,
     0xF2F2F2},
};

/// `count` fins around the body, one lying flat to each side when the count
/// is even (so the outline from above shows them), the first on top when odd.
void AddFins(Builder& b, int count, float radius, float span, float chord, float sweep, float z,
             const Vec4& color) {
  for (int i = 0; i < count; ++i) {
    const size_t mark = b.Mark();
    const float x0 = radius * 0.7f, x1 = radius + span;
    const float t = 0.018f;
    b.Hexahedron({Vec3(x0, -t, z), Vec3(x1, -t * 0.6f, z + chord * (sweep - 0.35f)), Vec3(x0, t, z),
                  Vec3(x1, t * 0.6f, z + chord * (sweep - 0.35f)), Vec3(x0, -t, z + chord),
                  Vec3(x1, -t * 0.6f, z + chord * sweep), Vec3(x0, t, z + chord),
                  Vec3(x1, t * 0.6f, z + chord * sweep)},
                 color);
    const float first = count % 2 == 0 ? 0.0f : 90.0f;
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count) + first;
    b.TransformSince(mark, engine::AngleAxis(angle, Vec3(0, 0, 1)));
  }
}

std::shared_ptr<engine::Mesh> BuildMissile(int kind) {
  const MissileShape& s = kMissileShapes[kind - 1];
  Builder b(fmt::format("Missile{}", kind));
  const float half = s.length * 0.5f;
  const float noseLength = s.length * s.noseFraction;
  const float noseStart = half - noseLength;
  const float r = s.radius;
  const float tip = r * s.noseTip;
  // A blunt nose rounds off over two rings; a sharp one bulges a little (an ogive).
  const std::vector<Builder::Ring> rings = {
      {-half, r * 0.7f},
      {-half + 0.06f, r},
      {-half * 0.15f, r},
      {-half * 0.15f + s.length * 0.08f, r},
      {noseStart, r},
      {noseStart + noseLength * 0.55f, tip > 0.0f ? r * 0.85f : r * 0.62f},
      {half - (tip > 0.0f ? noseLength * 0.1f : 0.0f), tip > 0.0f ? glm::mix(tip, r, 0.45f) : 0.0f},
      {half, tip},
  };
  const Vec4 body = Rgb(s.body), nose = Rgb(s.nose), band = Rgb(s.band);
  b.Loft(tip > 0.0f ? rings : std::vector<Builder::Ring>(rings.begin(), rings.end() - 1), s.sides, 1.0f,
         [&](int i) {
           if (i == -1) return Rgb(0x3A3A3A);  // the nozzle
           if (i == 2) return band;
           if (i >= 4) return nose;
           return body;
         });
  const Vec4 fin = Rgb(s.fin);
  AddFins(b, s.finCount, r, s.finSpan, s.finChord, s.finSweep, -half + 0.02f, fin);
  if (s.midFins > 0) {
    // Delta wings sit behind the middle; canards and a second row sit ahead of it.
    const float z = s.midSpan > s.finSpan ? -half * 0.6f : noseStart - s.midChord * 1.3f;
    AddFins(b, s.midFins, r, s.midSpan, s.midChord, s.finSweep, z, s.midSpan > s.finSpan ? body : fin);
  }
  return b.Build();
}

// ---------------------------------------------------------------- clouds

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
  const Vec4 top = Rgb(0xFFFFFF), bottom = Rgb(0xDCE5EF);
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
  const Vec4 rim = Rgb(0xE09A1C), gold = Rgb(0xFFC21A), face = Rgb(0xFFD23F), shine = Rgb(0xFFEB8A);
  constexpr int kSegments = 18;
  const float outer = 0.5f, inner = 0.36f, depth = 0.07f, raised = 0.095f;
  const auto at = [](float radius, int i, float z) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(kSegments);
    return Vec3(radius * std::cos(a), radius * std::sin(a), z);
  };
  // Facets toward the upper left catch the sun: the shine is painted into them.
  const auto lit = [](int i) {
    const float a = 2.0f * engine::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(kSegments);
    return 0.5f + 0.5f * std::cos(a - 2.4f);
  };
  const Vec3 middle(0.0f);
  for (int i = 0; i < kSegments; ++i) {
    const float l = lit(i);
    for (float side : {-1.0f, 1.0f}) {
      // The flat ring, a bevel up to the raised middle, and the middle.
      b.Quad(at(outer, i, side * depth), at(outer, i + 1, side * depth), at(inner, i + 1, side * depth),
             at(inner, i, side * depth), glm::mix(gold, shine, l * l * 0.7f), middle);
      b.Quad(at(inner, i, side * depth), at(inner, i + 1, side * depth),
             at(inner * 0.88f, i + 1, side * raised), at(inner * 0.88f, i, side * raised),
             glm::mix(rim, shine, l), middle);
      b.Triangle(Vec3(0.0f, 0.0f, side * raised), at(inner * 0.88f, i, side * raised),
                 at(inner * 0.88f, i + 1, side * raised), glm::mix(face, shine, l * 0.5f), middle);
    }
    b.Quad(at(outer, i, -depth), at(outer, i + 1, -depth), at(outer, i + 1, depth), at(outer, i, depth),
           glm::mix(rim, gold, l), middle);
  }
  // Tipped back toward the sky, so that seen from above its face shows as it spins.
  b.TransformSince(0, engine::AngleAxis(30.0f, Vec3(1, 0, 0)));
  return b.Build();
}

std::shared_ptr<engine::Mesh> MakeDefenceMesh() {
  Builder b("Defence");
  const std::vector<Vec2> outline = {{0.0f, -0.66f},   {0.3f, -0.45f}, {0.48f, -0.12f}, {0.54f, 0.3f},
                                     {0.5f, 0.56f},    {0.0f, 0.64f},  {-0.5f, 0.56f},  {-0.54f, 0.3f},
                                     {-0.48f, -0.12f}, {-0.3f, -0.45f}};
  // A white-rimmed shield: the rim, a blue field, a cyan boss standing out of it.
  b.Prism(outline, -0.08f, 0.08f, Rgb(0xE8F8FF), Rgb(0xB9E6F7));
  std::vector<Vec2> field, boss;
  for (const Vec2& v : outline) field.push_back(v * 0.82f + Vec2(0.0f, 0.01f));
  for (const Vec2& v : outline) boss.push_back(v * 0.5f + Vec2(0.0f, 0.03f));
  b.Prism(field, -0.11f, 0.11f, Rgb(0x1F78E0), Rgb(0x1A63BA));
  b.Prism(boss, -0.15f, 0.15f, Rgb(0x3FD6F5), Rgb(0x2BB3D6));
  // A white chevron on the boss, both faces.
  b.Box(Vec3(0.0f, 0.06f, 0.0f), Vec3(0.05f, 0.2f, 0.17f), Rgb(0xFFFFFF));
  b.Box(Vec3(0.0f, 0.12f, 0.0f), Vec3(0.17f, 0.05f, 0.17f), Rgb(0xFFFFFF));
  // Leaning back like the coin, so its face shows from above.
  b.TransformSince(0, engine::AngleAxis(30.0f, Vec3(1, 0, 0)));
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

// ---------------------------------------------------------------- the landscape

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

std::shared_ptr<engine::Mesh> MakeMissilePointer(int kind) {
  CheckRange("Missile kind", kind, 1, kMissileKindCount);
  const MissileShape& s = kMissileShapes[kind - 1];
  // A flat badge in the ground plane, facing up (the camera only ever looks
  // down on it): an arrow head toward +z over a square that carries the
  // kind's mark, inside a white outline.
  std::vector<Vec3> p, n;
  std::vector<Vec4> c;
  std::vector<uint32_t> idx;
  const auto tri = [&](Vec2 a, Vec2 b2, Vec2 d, float y, const Vec4& color) {
    // Listed so that the front faces up.
    const bool up = (b2.x - a.x) * (d.y - a.y) - (b2.y - a.y) * (d.x - a.x) < 0.0f;
    for (const Vec2& v : {a, up ? b2 : d, up ? d : b2}) {
      idx.push_back(static_cast<uint32_t>(p.size()));
      p.emplace_back(v.x, y, v.y);
      n.emplace_back(0.0f, 1.0f, 0.0f);
      c.push_back(color);
    }
  };
  const auto shape = [&](float grow, float y, const Vec4& color) {
    const Vec2 tip(0.0f, 1.0f + grow * 1.4f), l(-0.85f - grow, 0.05f - grow * 0.3f),
        r(0.85f + grow, 0.05f - grow * 0.3f);
    tri(tip, l, r, y, color);
    const Vec2 a(-0.6f - grow, 0.1f), b2(0.6f + grow, 0.1f), d(0.6f + grow, -1.15f - grow),
        e(-0.6f - grow, -1.15f - grow);
    tri(a, b2, d, y, color);
    tri(a, d, e, y, color);
  };
  shape(0.16f, 0.0f, Rgb(0xFFFFFF));
  const Vec4 body = Rgb(s.body);
  shape(0.0f, 0.01f, body);
  // Dark marks on the light colours, white on the dark ones.
  const float luma = 0.299f * body.x + 0.587f * body.y + 0.114f * body.z;
  const Vec4 mark = Rgb(luma > 0.5f ? 0x2B2A33 : 0xFFFFFF);
  const Vec2 m(0.0f, -0.55f);
  const float y = 0.02f;
  const auto ring = [&](float r0, float r1, int sides) {
    for (int i = 0; i < sides; ++i) {
      const auto at = [&](float r, int k) {
        const float a = 2.0f * engine::kPi * static_cast<float>(k) / static_cast<float>(sides);
        return m + Vec2(r * std::cos(a), r * std::sin(a));
      };
      if (r0 <= 0.0f) {
        tri(m, at(r1, i), at(r1, i + 1), y, mark);
      } else {
        tri(at(r0, i), at(r1, i), at(r1, i + 1), y, mark);
        tri(at(r0, i), at(r1, i + 1), at(r0, i + 1), y, mark);
      }
    }
  };
  switch (kind) {
    case 1:  // a dot
      ring(0.0f, 0.3f, 10);
      break;
    case 2:  // a thin bar along the arrow, like the needle
      tri(m + Vec2(-0.09f, -0.4f), m + Vec2(0.09f, -0.4f), m + Vec2(0.09f, 0.4f), y, mark);
      tri(m + Vec2(-0.09f, -0.4f), m + Vec2(0.09f, 0.4f), m + Vec2(-0.09f, 0.4f), y, mark);
      break;
    case 3:  // a triangle, like the delta wings
      tri(m + Vec2(0.0f, 0.34f), m + Vec2(-0.38f, -0.3f), m + Vec2(0.38f, -0.3f), y, mark);
      break;
    case 4:  // a ring
      ring(0.18f, 0.34f, 12);
      break;
    default:  // a square
      tri(m + Vec2(-0.3f, -0.3f), m + Vec2(0.3f, -0.3f), m + Vec2(0.3f, 0.3f), y, mark);
      tri(m + Vec2(-0.3f, -0.3f), m + Vec2(0.3f, 0.3f), m + Vec2(-0.3f, 0.3f), y, mark);
      break;
  }
  return engine::Mesh::Create(fmt::format("MissilePointer{}", kind), std::move(p), std::move(idx),
                              std::move(n), std::move(c));
}

}  // namespace contrail::content
