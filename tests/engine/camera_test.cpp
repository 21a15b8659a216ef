// SPDX-License-Identifier: MIT
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene.h"

using engine::Bounds;
using engine::Camera;
using engine::Plane;
using engine::Vec2;
using engine::Vec3;

namespace {

// Every test gets a fresh runtime whose scene holds one camera object. Members are initialised in
// declaration order, and obj and cam are references to things reached through runtime, so runtime
// must stay first and obj before cam. SetUp fixes the projection that the literal numbers in the
// tests rely on.
class CameraTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::SceneObject& obj = runtime.GetScene().CreateObject("Camera");
  Camera& cam = obj.AddComponent<Camera>();

  // An 800 by 600 screen puts the centre at (400, 300) and makes the view 4:3. Changing any of
  // these values moves the expected results below.
  void SetUp() override {
    cam.fieldOfView = 60.0f;
    cam.nearClipPlane = 0.5f;
    cam.farClipPlane = 100.0f;
    cam.SetPixelSize(800, 600);
  }
  // Computed afresh from the camera's current pose, so call it after the transform has been set.
  std::array<Plane, 6> Planes() const {
    std::array<Plane, 6> p;
    cam.CalculateFrustumPlanes(p);
    return p;
  }
};

// The camera is both moved and turned, so a projection that ignored either would miss the centre.
// The z result is the depth in world units, here the 10 units travelled along the view direction.
TEST_F(CameraTest, PointAheadMapsToTheScreenCentre) {
  obj.GetTransform().SetPosition(Vec3(3, 4, 5));
  obj.GetTransform().LookAt(Vec3(3, 4, 5) + Vec3(1, 0, 1));
  const Vec3 ahead = Vec3(3, 4, 5) + glm::normalize(Vec3(1, 0, 1)) * 10.0f;
  const Vec3 s = cam.WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 400.0f, 1e-2f);
  EXPECT_NEAR(s.y, 300.0f, 1e-2f);
  EXPECT_NEAR(s.z, 10.0f, 1e-3f);
}

TEST_F(CameraTest, ScreenAxesFollowTheWorldsRightAndUp) {
  // Unrotated: right is +x, up is +y.
  const Vec3 right = cam.WorldToScreenPoint(Vec3(1, 0, 10));
  const Vec3 up = cam.WorldToScreenPoint(Vec3(0, 1, 10));
  EXPECT_GT(right.x, 400.0f);
  EXPECT_NEAR(right.y, 300.0f, 1e-3f);
  EXPECT_GT(up.y, 300.0f);
  EXPECT_NEAR(up.x, 400.0f, 1e-3f);
  // The top edge of the view sits at half the field of view.
  const float top = 10.0f * std::tan(30.0f * engine::kDeg2Rad);
  // At depth 10 the half height is 10 * tan(30°), about 5.77, which must land on the last row,
  // 600.
  EXPECT_NEAR(cam.WorldToScreenPoint(Vec3(0, top, 10)).y, 600.0f, 1e-2f);
  // A point behind the camera is told apart by its negative depth.
  EXPECT_LT(cam.WorldToScreenPoint(Vec3(0, 0, -10)).z, 0.0f);
}

TEST_F(CameraTest, ScreenPointToRayInvertsWorldToScreenPoint) {
  obj.GetTransform().SetPosition(Vec3(1, 2, 3));
  obj.GetTransform().SetEulerAngles(Vec3(20, -35, 0));
  const Vec3 target(-4, 1, 12);
  const Vec3 s = cam.WorldToScreenPoint(target);
  Vec3 origin, dir;
  // Vec2(s) drops the depth, so the ray can only be checked for passing through the target, not
  // for ending there.
  cam.ScreenPointToRay(Vec2(s), origin, dir);
  const Vec3 toTarget = glm::normalize(target - origin);
  // The dot product reaches 1 only if dir is also of unit length and points the same way.
  EXPECT_NEAR(glm::dot(dir, toTarget), 1.0f, 1e-5f);
  // The ray starts on the near plane: its origin is 0.5 from the eye measured along the forward
  // axis, though farther in a straight line when the pixel is off centre.
  EXPECT_NEAR(glm::dot(origin - Vec3(1, 2, 3), obj.GetTransform().Forward()), 0.5f, 1e-4f);
}

struct BoxCase {
  const char* what;
  Vec3 center;  // in the camera's own axes: x right, y up, z forward
  Vec3 size;
  bool visible;
};

// WithParamInterface adds only the parameter, since CameraTest already brings in testing::Test.
// SetUp still runs before each case.
class FrustumBox : public CameraTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FrustumBox, PlacedAndRotatedCamera) {
  // A camera high over the field looking down at 60° and turned right by 30°,
  // as the game's view is.
  const Vec3 eye(10, 20, -5);
  obj.GetTransform().SetPosition(eye);
  obj.GetTransform().SetEulerAngles(Vec3(60, 30, 0));
  const engine::Transform& t = obj.GetTransform();
  const BoxCase& c = GetParam();
  // Turns the case's camera-relative centre into a world position, so the expected answers don't
  // depend on the pose. For example, {15.5, 0, 20} has its centre just outside the right edge at
  // about 15.4, and only the box's size makes it visible.
  const Vec3 world = eye + t.Right() * c.center.x + t.Up() * c.center.y + t.Forward() * c.center.z;
  // The box is axis-aligned in world space; keep the cases' sizes small or
  // symmetric enough that rotation does not change their answer.
  EXPECT_EQ(Camera::TestPlanesAABB(Planes(), Bounds(world, c.size)), c.visible) << c.what;
}

// At depth 20 the view spans ±11.5 up and down and ±15.4 left and right.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrustumBox,
    ::testing::Values(BoxCase{"ahead", {0, 0, 20}, {1, 1, 1}, true},
                      BoxCase{"large around the camera", {0, 0, 0}, {4, 4, 4}, true},
                      BoxCase{"behind", {0, 0, -20}, {1, 1, 1}, false},
                      BoxCase{"closer than near", {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, false},
                      BoxCase{"beyond far", {0, 0, 110}, {1, 1, 1}, false},
                      BoxCase{"crossing far", {0, 0, 100}, {4, 4, 4}, true},
                      BoxCase{"far left", {-30, 0, 20}, {1, 1, 1}, false},
                      BoxCase{"far right", {30, 0, 20}, {1, 1, 1}, false},
                      BoxCase{"above", {0, 25, 20}, {1, 1, 1}, false},
                      BoxCase{"below", {0, -25, 20}, {1, 1, 1}, false},
                      BoxCase{"crossing the right edge", {15.5f, 0, 20}, {2, 2, 2}, true},
                      BoxCase{"crossing the top edge", {0, 11.8f, 20}, {2, 2, 2}, true}));

TEST_F(CameraTest, PlanesFaceInwardAndAgreeWithTheScreen) {
  obj.GetTransform().SetPosition(Vec3(-3, 7, 2));
  obj.GetTransform().SetEulerAngles(Vec3(35, 200, 10));
  const auto planes = Planes();
  // Unit normals make GetDistanceToPoint a true distance in world units.
  for (const Plane& p : planes) EXPECT_NEAR(glm::length(p.normal), 1.0f, 1e-5f);
  // A lattice of points around the camera: a point is inside all six planes
  // exactly when it lands on the screen between the near and far planes.
  int inside = 0;
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j)
      for (int k = -6; k <= 6; ++k) {
        // The lattice reaches 6 * 17.3 = 103.8 along each axis, just past the far plane at 100, so
        // both sides of it are sampled.
        const Vec3 p = Vec3(-3, 7, 2) + Vec3(i, j, k) * 17.3f;
        bool byPlanes = true;
        for (const Plane& pl : planes) byPlanes = byPlanes && pl.GetDistanceToPoint(p) >= 0.0f;
        const Vec3 s = cam.WorldToScreenPoint(p);
        // The depth limits reject the lattice point at the camera itself (i = j = k = 0) and those
        // behind it, whatever their x and y come out as.
        const bool byScreen = s.z >= cam.nearClipPlane && s.z <= cam.farClipPlane && s.x >= 0 && s.x <= 800 &&
                              s.y >= 0 && s.y <= 600;
        EXPECT_EQ(byPlanes, byScreen) << i << "," << j << "," << k;
        inside += byPlanes;
      }
  // Without this, two tests that both rejected every point would agree and pass.
  EXPECT_GT(inside, 10);
}

// The tagged camera is created second, so winning shows that the tag outranks creation order. With
// no camera at all the answer is null.
TEST(CameraMain, PrefersTheTaggedEnabledCamera) {
  engine::Runtime runtime;
  auto& scene = runtime.GetScene();
  EXPECT_EQ(Camera::Main(), nullptr);
  auto& first = scene.CreateObject("First").AddComponent<Camera>();
  auto& taggedObj = scene.CreateObject("Tagged");
  taggedObj.SetTag("MainCamera");
  auto& tagged = taggedObj.AddComponent<Camera>();
  scene.Tick(0.02f);
  EXPECT_EQ(Camera::Main(), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &first);
  // The object is switched off before its camera is enabled again, so the component's own flag is
  // on and only the inactive object can rule it out. No tick runs in between: the answer must
  // follow the change at once.
  taggedObj.SetActive(false);
  tagged.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &first);
}

// The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (0.5, -0.5,
// 0.5). The triangles span the two z faces, which together use all eight corners. Each call makes
// a separate mesh.
std::shared_ptr<engine::Mesh> UnitCube() {
  std::vector<Vec3> corners;
  for (int i = 0; i < 8; ++i)
    corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  return engine::Mesh::Create("cube", corners, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7});
}

TEST(MeshRendererCulling, RotatedScaledBoxIsBoundedAndCulled) {
  engine::Runtime runtime;
  auto& scene = runtime.GetScene();
  auto& camObj = scene.CreateObject("Camera");
  auto& cam = camObj.AddComponent<Camera>();
  auto& box = scene.CreateObject("Box");
  box.AddComponent<engine::MeshFilter>().mesh = UnitCube();
  auto& renderer = box.AddComponent<engine::MeshRenderer>();
  box.GetTransform().SetPosition(Vec3(0, 0, 10));
  box.GetTransform().SetEulerAngles(Vec3(0, 45, 0));
  box.GetTransform().SetLocalScale(Vec3(2, 1, 2));
  const Bounds b = renderer.WorldBounds();
  EXPECT_NEAR(b.center.z, 10.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-5f);  // a 2 × 2 square turned 45°
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  std::array<Plane, 6> planes;
  cam.CalculateFrustumPlanes(planes);
  EXPECT_TRUE(Camera::TestPlanesAABB(planes, b));
  // Only the box moves, so the planes still hold, but its bounds must be asked for again because b
  // is a copy from the old position.
  box.GetTransform().SetPosition(Vec3(0, 0, -10));
  EXPECT_FALSE(Camera::TestPlanesAABB(planes, renderer.WorldBounds()));
}

// A renderer remembers the filter it found, so a clone that kept the template's pointer would draw
// through the wrong object.
TEST(MeshRendererCulling, CloneDrawsWithItsOwnFilterAndSharesTheMesh) {
  engine::Runtime runtime;
  auto& scene = runtime.GetScene();
  auto& prefab = scene.CreateTemplate("Coin");
  auto& filter = prefab.AddComponent<engine::MeshFilter>();
  filter.mesh = UnitCube();
  auto& renderer = prefab.AddComponent<engine::MeshRenderer>();
  ASSERT_EQ(renderer.Filter(), &filter);  // cached in the template before cloning
  auto& clone = scene.Instantiate(prefab);
  auto* cloneRenderer = clone.GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(cloneRenderer->Filter(), clone.GetComponent<engine::MeshFilter>());
  EXPECT_EQ(cloneRenderer->GetMesh(), filter.mesh.get());
  // A skin swap on the clone leaves the template alone.
  clone.GetComponent<engine::MeshFilter>()->mesh = UnitCube();
  // The new cube has the same geometry, so this compares mesh identity. It also shows that the
  // renderer picks up a mesh changed after its filter was cached.
  EXPECT_NE(cloneRenderer->GetMesh(), renderer.GetMesh());
}

// Three vertices allow indices 0 to 2, so 3 is the first one out of range. Two indices don't make
// a whole triangle, and a single entry in the fourth argument doesn't match three vertices.
TEST(Mesh, BadGeometryIsRefusedWithTheFaultNamed) {
  const std::vector<Vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_THROW(engine::Mesh::Create("bad", tri, {0, 1, 3}), std::invalid_argument);
  EXPECT_THROW(engine::Mesh::Create("bad", tri, {0, 1}), std::invalid_argument);
  EXPECT_THROW(engine::Mesh::Create("bad", tri, {0, 1, 2}, {{0, 0, 1}}), std::invalid_argument);
  try {
    engine::Mesh::Create("wing", tri, {0, 1, 7});
    // Reached only if Create did not throw.
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The message must carry both the mesh's name and the offending index, so that bad data can be
    // traced to its source.
    EXPECT_NE(std::string(e.what()).find("wing"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("index 7"), std::string::npos);
  }
  // Clockwise seen from -z, so the computed normal faces -z.
  const auto ok = engine::Mesh::Create("ok", tri, {0, 2, 1});
  // No normals were passed, so they come from the winding: (0, 1, 0) × (1, 0, 0) = (0, 0, -1).
  EXPECT_NEAR(ok->normals[0].z, -1.0f, 1e-6f);
}

}  // namespace
