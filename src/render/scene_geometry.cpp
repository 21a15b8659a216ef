// SPDX-License-Identifier: MIT
#include "render/scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

void Put(std::vector<float>& out, Vec3 p, float u, float v, Vec4 c) {
  out.insert(out.end(), {p.x, p.y, p.z, u, v, 0.0f, c.x, c.y, c.z, c.w});
}

/// Two triangles a-b-c, a-c-d with their local coordinates.
void PutQuad(std::vector<float>& out, const Vec3 (&p)[4], const Vec2 (&uv)[4], const Vec4 (&c)[4]) {
  for (const int k : {0, 1, 2, 0, 2, 3}) Put(out, p[k], uv[k].x, uv[k].y, c[k]);
}

}  // namespace

bool AppendBlobShadow(const engine::Bounds& local, const engine::Mat4& model, float groundY, Vec3 lightDir,
                      const BlobShadowLook& look, std::vector<float>& out) {
  const Vec3 center = Vec3(model * Vec4(local.center, 1.0f));
  // How low the box reaches: the world half-height of the turned box.
  const glm::mat3 basis(model);
  const float halfHeight = std::abs(basis[0].y) * local.extents.x + std::abs(basis[1].y) * local.extents.y +
                           std::abs(basis[2].y) * local.extents.z;
  const float bottom = center.y - halfHeight;
  if (bottom < groundY + 0.05f) return false;  // resting on the ground, or the ground itself
  const float height = center.y - groundY;
  const float fade = 1.0f - height / std::max(look.fadeHeight, 1e-3f);
  if (fade <= 0.0f) return false;

  // Where the sunlight through the centre meets the ground.
  const Vec3 light = glm::normalize(lightDir);
  const float down = std::max(-light.y, 0.2f);
  const Vec3 onGround(center.x + light.x / down * height, groundY, center.z + light.z / down * height);

  // The footprint: the box's own across and along axes laid flat, never thinner than a sliver.
  const float grow = 1.0f + look.spreadPerUnit * height;
  Vec3 a = basis[0] * local.extents.x, b = basis[2] * local.extents.z;
  a.y = 0.0f;
  b.y = 0.0f;
  const float minHalf = 0.2f;
  auto atLeast = [minHalf](Vec3 v, Vec3 fallback) {
    const float len = glm::length(v);
    return len < minHalf ? (len > 1e-5f ? v * (minHalf / len) : fallback * minHalf) : v;
  };
  a = atLeast(a, Vec3(1, 0, 0)) * grow;
  b = atLeast(b, Vec3(0, 0, 1)) * grow;

  const float alpha = look.opacity * fade / grow;
  const Vec4 c(look.color, alpha);
  const Vec3 p[4] = {onGround - a - b, onGround + a - b, onGround + a + b, onGround - a + b};
  const Vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const Vec4 cs[4] = {c, c, c, c};
  PutQuad(out, p, uv, cs);
  return true;
}

void AppendTrailRibbon(const engine::TrailRenderer& trail, Vec3 head,
                       const std::vector<engine::TrailRenderer::Point>& points, double now, Vec3 eye,
                       std::vector<float>& out) {
  // The spine: the emitter now, then the recorded points (a first point on
  // top of the head is left out, it would give no direction).
  constexpr int kMax = engine::TrailRenderer::kCapacity + 1;
  Vec3 spine[kMax];
  float age[kMax];
  int n = 0;
  spine[n] = head;
  age[n++] = 0.0f;
  const float life = std::max(trail.lifetime, 1e-3f);
  for (const auto& p : points) {
    if (n == kMax) break;
    const Vec3 d = p.position - spine[n - 1];
    if (glm::dot(d, d) < 1e-8f) continue;
    spine[n] = p.position;
    age[n++] = engine::Clamp01(static_cast<float>(now - p.time) / life);
  }
  if (n < 2) return;

  Vec3 left[kMax], right[kMax];
  Vec4 color[kMax];
  for (int i = 0; i < n; ++i) {
    const Vec3 along = spine[std::max(i - 1, 0)] - spine[std::min(i + 1, n - 1)];
    Vec3 side = glm::cross(along, eye - spine[i]);
    const float len = glm::length(side);
    side = len > 1e-6f ? side / len : Vec3(1, 0, 0);
    const float half = 0.5f * (trail.startWidth + (trail.endWidth - trail.startWidth) * age[i]);
    left[i] = spine[i] - side * half;
    right[i] = spine[i] + side * half;
    color[i] = glm::mix(trail.startColor, trail.endColor, age[i]);
  }
  // The last point fades out fully, so the trail's end never shows as a cut.
  color[n - 1].w = 0.0f;
  for (int i = 0; i + 1 < n; ++i) {
    const Vec3 p[4] = {left[i], right[i], right[i + 1], left[i + 1]};
    const Vec2 uv[4] = {{-1, age[i]}, {1, age[i]}, {1, age[i + 1]}, {-1, age[i + 1]}};
    const Vec4 c[4] = {color[i], color[i], color[i + 1], color[i + 1]};
    PutQuad(out, p, uv, c);
  }
}

}  // namespace render
