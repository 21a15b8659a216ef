// SPDX-License-Identifier: MIT
// The plane in each of its skins: seven builds by twelve colour schemes.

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

  if (!s.propeller) {
    // Exhaust glow at the back of a jet.
    b.Disc(Vec3(0.0f, r * 0.55f, -half - 0.01f), r * 0.2f, 0.02f, 6, Rgb(0xFF9A3C), Rgb(0x444444));
  }
  // Built at a trainer's proportions, shown a third larger so that it reads on a phone.
  b.ScaleSince(0, kPlaneModelScale);
  return b.Build();
}

}  // namespace

std::shared_ptr<engine::Mesh> MakePropellerMesh(int skinIndex) {
  CheckRange("Plane skin", skinIndex, 0, kPlaneSkinCount - 1);
  const PlaneShape& s = kPlaneShapes[skinIndex % std::size(kPlaneShapes)];
  if (!s.propeller) return nullptr;
  const PlanePalette& c = kPlanePalettes[skinIndex % std::size(kPlanePalettes)];
  Builder b(fmt::format("Propeller{}", skinIndex));
  const float tip = s.bodyRadius * 2.4f;
  // The blades, turned about the hub by the look that spins them: at speed
  // they stand at a new angle every frame, which reads as a blur.
  b.Box(Vec3(0.0f), Vec3(0.04f, tip, 0.02f), Shade(Rgb(c.accent), 0.7f));
  b.ScaleSince(0, kPlaneModelScale);
  return b.Build();
}

float PropellerHubZ(int skinIndex) {
  CheckRange("Plane skin", skinIndex, 0, kPlaneSkinCount - 1);
  const PlaneShape& s = kPlaneShapes[skinIndex % std::size(kPlaneShapes)];
  return (s.bodyLength * 0.5f + 0.03f) * kPlaneModelScale;
}

std::shared_ptr<engine::Mesh> MakePlaneMesh(int skinIndex) {
  CheckRange("Plane skin", skinIndex, 0, kPlaneSkinCount - 1);
  return BuildPlane(skinIndex);
}

}  // namespace contrail::content
