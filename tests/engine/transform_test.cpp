// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "engine/math.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::Euler;
using engine::Vec3;

// Checks the Euler angle helpers and the transform hierarchy. Most tests turn or place simple
// vectors and compare them here within a small tolerance, since sines and cosines of right angles
// are not exact in floats. Two tests instead compare raw bytes, because there a faster path must
// give exactly what the general one gives. The hierarchy tests build a fresh Runtime each, pose a
// parent and then read or set its child in world space.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, PositiveYawTurnsForwardTowardPlusX) {
  ExpectNear(Euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
  ExpectNear(Euler(0, -90, 0) * Vec3(0, 0, 1), Vec3(-1, 0, 0));
}

TEST(Euler, RollThenPitchThenYaw) {
  // Roll 90 first takes right (+x) to up (+y); pitch 90 then takes +y to +z;
  // yaw 90 last takes +z to +x.
  ExpectNear(Euler(90, 90, 90) * Vec3(1, 0, 0), Vec3(1, 0, 0));
  // The combined turn above brings +x back to itself, as no turn at all would, so these single
  // turns show that roll and pitch each act.
  ExpectNear(Euler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
  ExpectNear(Euler(90, 0, 0) * Vec3(0, 1, 0), Vec3(0, 0, 1));
}

TEST(Euler, AnglesReadBackFromARotation) {
  // Pitch stays within 90 degrees of level (350 is -10). Beyond that the same rotation has another
  // reading with its yaw half a turn away, and the yaw check below would not hold.
  const struct { Vec3 in; } cases[] = {{{10, 20, 30}}, {{0, 270, 0}}, {{350, 45, 5}}, {{0, 0, 0}}};
  for (const auto& c : cases) {
    const Vec3 out = engine::EulerAngles(Euler(c.in));
    // Different angles can describe one rotation, so the two are compared by what they do to a
    // vector with three unequal parts. Only yaw is compared as a number, brought into one turn.
    ExpectNear(Euler(out) * Vec3(0.3f, 0.5f, 0.8f), Euler(c.in) * Vec3(0.3f, 0.5f, 0.8f));
    EXPECT_NEAR(out.y, engine::Repeat360(c.in.y), 1e-3f);
  }
}

TEST(Euler, YawAndRollAloneGiveTheSameBitsAsTheFullTurn) {
  // Signed zeros, a tiny value, angles past a full turn and a huge one are where a shortened
  // formula would most easily drift from the full one.
  const float angles[] = {0.0f, -0.0f, 1e-30f, 0.5f, -37.25f, 90.0f, 179.99f, -270.0f, 1234.5f, 1e20f};
  for (float yaw : angles) {
    for (float roll : angles) {
      const engine::Quat full = Euler(0.0f, yaw, roll);
      const engine::Quat part = engine::EulerYawRoll(yaw, roll);
      // A byte comparison tells -0 from 0, which == takes as equal.
      EXPECT_EQ(std::memcmp(&full, &part, sizeof full), 0) << "yaw " << yaw << ", roll " << roll;
    }
  }
}

TEST(Transform, AnOriginGivesTheSameBitsAsTheMatrixProduct) {
  // The shortcut for an origin must match the full product to the bit, the
  // sign of a zero coordinate included (the world's height is 0), for a root
  // and for a child and a grandchild at their parents' origins, for any turn
  // and scale, and give way to the product where a pose is not finite or a
  // child is away from its parent's origin.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Beside plain values these hold negative zeros, a number too small for a normal float, very
  // large ones, an infinity and a NaN.
  const Vec3 positions[] = {{0, 0, 0},           {-0.0f, -0.0f, -0.0f}, {3.5f, 0, -12.25f},
                            {-7, -0.0f, 1e-40f}, {1e30f, 2, -1e30f},    {inf, 0, 1},
                            {nan, 1, 2}};
  const Vec3 turns[] = {{0, 0, 0}, {0, 90, 0}, {0, -37.5f, 12}, {180, 0, 0}, {10, 200, 300}};
  const Vec3 scales[] = {{1, 1, 1},      {2, 2, 2},   {-1, 1, 1}, {0, 0, 0},
                         {-0.0f, 3, -2}, {inf, 1, 1}, {nan, 1, 1}};
  // Both are the origin and differ only in the signs of their zeros.
  const Vec3 points[] = {{0, 0, 0}, {-0.0f, 0, -0.0f}};
  struct ChildPose {
    Vec3 position;
    engine::Quat rotation;
    Vec3 scale;
  };
  // The first four rows differ only in the signs of zeros in position or rotation. The others each
  // change one thing: an offset, a turn, a scale, then an infinite scale and a NaN position.
  const ChildPose childPoses[] = {
      {{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},     {{-0.0f, 0, -0.0f}, {1, 0, 0, 0}, {1, 1, 1}},
      {{0, 0, 0}, {1, -0.0f, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 0, 0, -0.0f}, {1, 1, 1}},
      {{0, 0.5f, 0}, {1, 0, 0, 0}, {1, 1, 1}},  {{0, 0, 0}, Euler(0, 30, 0), {1, 1, 1}},
      {{0, 0, 0}, {1, 0, 0, 0}, {2, 1, 1}},     {{0, 0, 0}, {1, 0, 0, 0}, {-0.0f, 0, 0}},
      {{0, 0, 0}, {1, 0, 0, 0}, {inf, 1, 1}},   {{nan, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}}};
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  engine::SceneObject& rootObject = rt.GetScene().CreateObject("root");
  engine::Transform& root = rootObject.GetTransform();
  engine::SceneObject& childObject = rt.GetScene().CreateObject("child", &rootObject);
  engine::Transform& child = childObject.GetTransform();
  // It is given no pose of its own, so it tests how its ancestors' poses carry down.
  engine::Transform& grandchild = rt.GetScene().CreateObject("grandchild", &childObject).GetTransform();
  auto expectSame = [](const engine::Transform& t, const Vec3& point, const std::string& what) {
    // The reference is the full matrix product, with w = 1 so that the translation counts.
    const Vec3 full = Vec3(t.LocalToWorld() * engine::Vec4(point, 1));
    const Vec3 got = t.TransformPoint(point);
    // Comparing bytes also lets a NaN match an identical NaN, which == never would.
    EXPECT_EQ(std::memcmp(&full, &got, sizeof full), 0)
        << what << ": " << got.x << " " << got.y << " " << got.z << " against " << full.x << " " << full.y
        << " " << full.z;
  };
  for (const Vec3& p : positions)
    for (const Vec3& turn : turns)
      for (const Vec3& s : scales) {
        root.SetLocalPosition(p);
        root.SetLocalEulerAngles(turn);
        root.SetLocalScale(s);
        // 7 positions, 5 turns and 7 scales make 245 root poses with 42 comparisons each, so a
        // failure has to say where it happened.
        const std::string pose = "root at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                 std::to_string(p.z) + ", scale " + std::to_string(s.x) + " " +
                                 std::to_string(s.y) + " " + std::to_string(s.z);
        for (const Vec3& point : points) expectSame(root, point, pose);
        // Counted by index so that the message can name the row of childPoses.
        for (size_t k = 0; k < std::size(childPoses); ++k) {
          child.SetLocalPosition(childPoses[k].position);
          child.SetLocalRotation(childPoses[k].rotation);
          child.SetLocalScale(childPoses[k].scale);
          for (const Vec3& point : points) {
            expectSame(child, point, pose + ", child pose " + std::to_string(k));
            expectSame(grandchild, point, pose + ", under child pose " + std::to_string(k));
          }
        }
      }
}

TEST(Transform, ChildFollowsParentAndWorldSettersInvertTheChain) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& parent = rt.GetScene().CreateObject("p");
  auto& child = rt.GetScene().CreateObject("c", &parent);
  parent.GetTransform().SetPosition(Vec3(10, 0, 0));
  parent.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
  parent.GetTransform().SetLocalScale(Vec3(2));
  child.GetTransform().SetLocalPosition(Vec3(0, 0, 1));
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved by the
  // parent's 10 to x = 12.
  ExpectNear(child.GetTransform().Position(), Vec3(12, 0, 0));
  ExpectNear(child.GetTransform().Forward(), Vec3(1, 0, 0));

  child.GetTransform().SetPosition(Vec3(10, 4, 0));
  // The setter undoes the parent's chain: less its position (0, 4, 0) is left, the yaw does not
  // touch y, and halving for the scale gives 2.
  ExpectNear(child.GetTransform().LocalPosition(), Vec3(0, 2, 0));
  // The rotation is set in world space, so the parent's yaw of 90 must be cancelled; set as a
  // local one, forward would still be +x.
  child.GetTransform().SetRotation(Euler(0, 0, 0));
  ExpectNear(child.GetTransform().Forward(), Vec3(0, 0, 1));
}

TEST(Transform, LookAtAndRotate) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& t = rt.GetScene().CreateObject("t").GetTransform();
  // The argument is a point to face, not a direction; seen from the origin it lies along +x.
  t.LookAt(Vec3(5, 0, 0));
  ExpectNear(t.Forward(), Vec3(1, 0, 0));
  ExpectNear(t.Up(), Vec3(0, 1, 0));
  t.Rotate(Vec3(0, 1, 0), 90);  // about its own up: from +x to -z
  ExpectNear(t.Forward(), Vec3(0, 0, -1));
  // The object is still upright, so the world's y and its own agree, and another 90 takes -z to
  // -x.
  t.Rotate(Vec3(0, 1, 0), 90, engine::Space::World);
  ExpectNear(t.Forward(), Vec3(-1, 0, 0));
}

}  // namespace
