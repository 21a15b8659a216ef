// SPDX-License-Identifier: MIT
// What the plane picks up in flight: the coin and the "Defence" shield.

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

}  // namespace contrail::content
