// SPDX-License-Identifier: MIT
#include "content/pointer_layout.h"

#include <algorithm>
#include <cmath>

#include "content/model_looks.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "missiles/enemy_detector.h"

namespace contrail::content {

using engine::Vec2;
using engine::Vec3;

// Finds the travel to each side the direction heads for and takes the shortest, since that side is
// met first.
Vec2 EdgeFrame::Exit(Vec2 from, Vec2 direction) const {
  // Clamping the start into the frame keeps every t below from being negative, even when the plane
  // is off the frame.
  from = Vec2(engine::Clamp(from.x, left, right), engine::Clamp(from.y, bottom, top));
  float t = 1e30f;
  if (direction.x > 0.0f) t = std::min(t, (right - from.x) / direction.x);
  if (direction.x < 0.0f) t = std::min(t, (left - from.x) / direction.x);
  if (direction.y > 0.0f) t = std::min(t, (top - from.y) / direction.y);
  if (direction.y < 0.0f) t = std::min(t, (bottom - from.y) / direction.y);
  // Neither axis had a direction, so t still holds its starting value.
  if (t > 1e29f) return from;
  const Vec2 p = from + direction * t;
  return Vec2(engine::Clamp(p.x, left, right), engine::Clamp(p.y, bottom, top));
}

// Sides follow on from one another as bottom, right, top, left. In a frame 100 wide and 50 high,
// the middle of the right side is at 100 + 25 = 125.
float EdgeFrame::Around(Vec2 p) const {
  const float w = right - left, h = top - bottom;
  // The nearest side holds the point.
  const float toBottom = std::abs(p.y - bottom), toRight = std::abs(p.x - right), toTop = std::abs(p.y - top),
              toLeft = std::abs(p.x - left);
  const float nearest = std::min({toBottom, toRight, toTop, toLeft});
  // Testing the bottom first makes the bottom-left corner read 0, not the full perimeter.
  if (nearest == toBottom) return engine::Clamp(p.x - left, 0.0f, w);
  if (nearest == toRight) return w + engine::Clamp(p.y - bottom, 0.0f, h);
  if (nearest == toTop) return w + h + engine::Clamp(right - p.x, 0.0f, w);
  return 2.0f * w + h + engine::Clamp(top - p.y, 0.0f, h);
}

// Inverse of Around, for any distance, negative ones included. In a 100 by 50 frame (loop 300),
// -10 becomes 290, which is 40 down the left side from the top.
Vec2 EdgeFrame::At(float around) const {
  const float w = right - left, h = top - bottom, loop = Perimeter();
  if (loop <= 0.0f) return Vec2(left, bottom);
  float u = std::fmod(around, loop);
  if (u < 0.0f) u += loop;
  if (u < w) return Vec2(left + u, bottom);
  u -= w;
  if (u < h) return Vec2(right, bottom + u);
  u -= h;
  if (u < w) return Vec2(right - u, top);
  u -= w;
  return Vec2(left, top - u);
}

void FanOut(float* around, size_t* order, size_t count, float loop, float gap) {
  if (count < 2 || loop <= 0.0f) return;
  for (size_t i = 0; i < count; ++i) {
    around[i] = std::fmod(around[i], loop);
    if (around[i] < 0.0f) around[i] += loop;
    order[i] = i;
  }
  // Only the indices are sorted, so around[i] still belongs to the caller's point i.
  std::sort(order, order + count, [&](size_t a, size_t b) { return around[a] < around[b]; });
  // Shrinks the gap until all points fit: five points on a loop of 100 with a gap of 30 get 20.
  gap = std::min(gap, loop / static_cast<float>(count));
  // Open the loop at its widest empty stretch, so no group is cut in two.
  size_t cut = 0;
  // The stretch that runs from the last point over the loop's end to the first.
  float widest = around[order[0]] + loop - around[order[count - 1]];
  for (size_t i = 1; i < count; ++i) {
    const float empty = around[order[i]] - around[order[i - 1]];
    if (empty > widest) {
      widest = empty;
      cut = i;
    }
  }
  // Groups from the cut on, each spaced evenly about the mean of its
  // members' own places; a group that then reaches its neighbour joins it.
  struct Group {
    float sum;
    size_t first, count;
    float Start(float g) const {
      // Members at 10 and 14 with a gap of 10 have mean 12, so the group runs from 7 to 17.
      return sum / static_cast<float>(count) - 0.5f * g * static_cast<float>(count - 1);
    }
    float End(float g) const { return Start(g) + g * static_cast<float>(count - 1); }
  };
  Group groups[PointerLayout::kMaxPointers];
  size_t groupCount = 0;
  const size_t n = std::min(count, PointerLayout::kMaxPointers);
  for (size_t k = 0; k < n; ++k) {
    const size_t at = (cut + k) % count;
    // Points before the cut count as one loop further on, so places only rise. On a loop of 100,
    // points 5 and 95 are cut at 95 and become 95 and 105, just 10 apart.
    const float place = around[order[at]] + (at < cut ? loop : 0.0f);
    groups[groupCount++] = Group{place, k, 1};
    // A merge shifts the group's mean and widens it, so it may now reach the group before; hence a
    // loop and not a single test.
    while (groupCount > 1 && groups[groupCount - 2].End(gap) + gap > groups[groupCount - 1].Start(gap)) {
      Group& into = groups[groupCount - 2];
      into.sum += groups[groupCount - 1].sum;
      into.count += groups[groupCount - 1].count;
      --groupCount;
    }
  }
  for (size_t g = 0; g < groupCount; ++g) {
    const float start = groups[g].Start(gap);
    for (size_t j = 0; j < groups[g].count; ++j) {
      const size_t at = (cut + groups[g].first + j) % count;
      // A group centred near the loop's start can begin below zero; adding loop before fmod brings
      // it back into range.
      around[order[at]] = std::fmod(start + gap * static_cast<float>(j) + loop, loop);
    }
  }
}

// A 1000 by 500 screen with the default margins gives left 70, right 930, bottom 60 and top 390.
EdgeFrame PointerLayout::FrameFor(float width, float height) const {
  return EdgeFrame{side * width, bottomMargin * height, width - side * width, height - topMargin * height};
}

// Works in two passes: the first gathers every pointer's place on the edge, FanOut then spreads
// them together, and the second moves the badges. No badge can be placed before all places are
// known.
void PointerLayout::OnGui() {
  if (!detector || !camera || !detector->rootObject) return;
  const float width = static_cast<float>(camera->pixelWidth),
              height = static_cast<float>(camera->pixelHeight);
  const EdgeFrame frame = FrameFor(width, height);
  const Vec3 plane = detector->rootObject->Position();
  const Vec3 seen = camera->WorldToScreenPoint(plane);
  const Vec2 from(seen.x, seen.y);

  struct Placed {
    engine::Transform* badge;
    Vec3 missile;
    float nearness;
  };
  Placed placed[kMaxPointers];
  size_t count = 0;
  for (const EnemyDetector::DetectableEnemyData& e : detector->TrackedEnemies()) {
    if (count == kMaxPointers) break;
    engine::SceneObject* pointer = e.Pointer();
    engine::SceneObject* missile = e.Enemy();
    if (!pointer || !missile || !pointer->ActiveInHierarchy()) continue;
    const auto* look = pointer->GetComponent<MissilePointerLook>();
    if (!look || !look->badge) continue;
    const Vec3 at = missile->GetTransform().Position();
    Vec3 away = at - plane;
    away.y = 0.0f;
    const float distance = glm::length(away);
    if (distance < 1e-3f) continue;
    // The missile's direction as the screen shows it from the plane.
    const Vec3 ahead = camera->WorldToScreenPoint(plane + away * (4.0f / distance));
    // Projects a point 4 units from the plane toward the missile, not the missile itself, which
    // may be far outside the view.
    Vec2 direction = Vec2(ahead.x, ahead.y) - from;
    const float len = glm::length(direction);
    if (len < 1e-4f) continue;
    direction /= len;
    // Written only after the last skip, so around_[i] and placed[i] describe the same pointer.
    around_[count] = frame.Around(frame.Exit(from, direction));
    const float span = farDistance - nearDistance;
    // With the defaults, a missile 31.5 away is halfway between 18 and 45 and gets 0.5. An empty
    // or reversed span counts as near and avoids dividing by zero.
    const float nearness = span > 0.0f ? 1.0f - engine::Clamp01((distance - nearDistance) / span) : 1.0f;
    placed[count++] = Placed{look->badge, at, nearness};
  }
  FanOut(around_, order_, count, frame.Perimeter(), nearSize * height * 1.15f);

  const float tanHalf = std::tan(0.5f * camera->fieldOfView * engine::kPi / 180.0f);
  for (size_t i = 0; i < count; ++i) {
    Vec3 origin, ray;
    camera->ScreenPointToRay(frame.At(around_[i]), origin, ray);
    // A ray that doesn't head downward has no usable crossing with the badges' level; the badge
    // keeps its last pose.
    if (ray.y > -1e-4f) continue;
    const float y = plane.y + lift;
    const Vec3 where = origin + ray * ((y - origin.y) / ray.y);
    const float depth = std::max(camera->WorldToScreenPoint(where).z, 0.1f);
    // The view is 2 * depth * tanHalf units high at that depth. At depth 20 with a 60 degree field
    // and 1000 pixels, one pixel covers about 0.023 units.
    const float unitsPerPixel = 2.0f * depth * tanHalf / std::max(height, 1.0f);
    const float pixels = engine::Lerp(farSize, nearSize, placed[i].nearness) * height;
    // Aimed from the badge's own spot, since fanning out may have moved it off the line from plane
    // to missile.
    Vec3 toward = placed[i].missile - where;
    toward.y = 0.0f;
    engine::Transform& badge = *placed[i].badge;
    badge.SetPosition(where);
    if (glm::dot(toward, toward) > 1e-6f) {
      // atan2 takes x first because yaw 0 faces +z, where the badge mesh's arrow head points; a
      // missile toward +x gives 90.
      const float yaw = std::atan2(toward.x, toward.z) * 180.0f / engine::kPi;
      badge.SetRotation(engine::AngleAxis(yaw, Vec3(0, 1, 0)));
    }
    badge.SetLocalScale(Vec3(pixels * unitsPerPixel / meshLength));
  }
}

}  // namespace contrail::content
