// SPDX-License-Identifier: MIT
// The five missile kinds, and the pointer toward each on the ground plane.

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

}  // namespace

std::shared_ptr<engine::Mesh> MakeMissileMesh(int kind) {
  CheckRange("Missile kind", kind, 1, kMissileKindCount);
  return BuildMissile(kind);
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
