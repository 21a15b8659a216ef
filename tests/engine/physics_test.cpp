// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/behaviour.h"
#include "engine/collider.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::SceneObject;
using engine::SphereCollider;
using engine::Transform;
using engine::Vec3;

// Moves colliders about in a running scene and checks which trigger hooks are raised and in what
// order, and how bounds, layers and contact counts follow. Body() makes an object with a recorder
// and a collider; the recorders write a line per hook into one shared log, which tests compare
// with exact text and clear between phases. Frames last 1/60 s but physics steps 0.02 s, so a
// change shows only once enough frames have run. The kinematic body test at the end needs no step
// at all.
constexpr float kFrameTime = 1.0f / 60.0f;

/// Writes "<own name> enter|exit <other name>" for every trigger hook it hears.
class TriggerRecorder : public engine::Behaviour {
 public:
  // Borrowed from the fixture; while null, the recorder writes nothing.
  std::vector<std::string>* log = nullptr;
  bool deactivateOnEnter = false;
  Vec3 positionAtEnter{0.0f};

 protected:
  void OnTriggerEnter(Collider& other) override {
    if (log) log->push_back(Object().Name() + " enter " + other.Object().Name());
    positionAtEnter = GetTransform().Position();
    // Happens inside the hook, while other events of the same step may still be waiting to be
    // delivered.
    if (deactivateOnEnter) Object().SetActive(false);
  }
  void OnTriggerExit(Collider& other) override {
    if (log) log->push_back(Object().Name() + " exit " + other.Object().Name());
  }

  ENGINE_COMPONENT(TriggerRecorder)
};

class PhysicsTest : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::Scene& scene = rt.GetScene();
  engine::PhysicsWorld& physics = rt.GetPhysics();
  std::vector<std::string> log;

  // Makes a named object with a recorder and a collider of type C at its default size. The
  // position is set before the collider is added, so the collider never stands at the origin,
  // where it could overlap another. The trigger flag is a plain field set after that, and takes
  // effect at the next step.
  template <class C>
  C& Body(const std::string& name, const Vec3& at, bool trigger) {
    SceneObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<TriggerRecorder>().log = &log;
    C& c = o.AddComponent<C>();
    c.isTrigger = trigger;
    return c;
  }

  // Enough frames for at least `steps` physics steps of 0.02 s.
  void Steps(int steps) {
    // Two frames are 0.033 s, more than one step, so the number is a lower bound: Steps(3) runs
    // 0.1 s, about five steps.
    for (int i = 0; i < steps * 2; ++i) scene.Tick(kFrameTime);
  }
};

TEST_F(PhysicsTest, SphereThroughBoxEntersAndExitsOnce) {
  BoxCollider& box = Body<BoxCollider>("box", Vec3(0), true);
  box.size = Vec3(2.0f);
  SphereCollider& ball = Body<SphereCollider>("ball", Vec3(-5, 0, 0), false);
  Transform& t = ball.GetTransform();
  // Moves the ball 0.05 a frame from x = -5 to 6.95, right through the box and well clear on the
  // far side.
  for (int i = 0; i < 240; ++i) {
    t.SetPosition(Vec3(-5.0f + i * 0.05f, 0, 0));
    scene.Tick(kFrameTime);
  }
  // Within a pair, the collider made first hears first, for the enter and for the exit.
  const std::vector<std::string> expected = {"box enter ball", "ball enter box", "box exit ball",
                                             "ball exit box"};
  EXPECT_EQ(log, expected);
  // Touching starts where the surfaces meet: 1 (box) + 0.5 (ball) from the centre.
  const float x = ball.Object().GetComponent<TriggerRecorder>()->positionAtEnter.x;
  EXPECT_GT(x, -1.5f);
  // The ball may be seen late: it moves 0.05 a frame and some frames have no physics step, so
  // first contact can come up to two moves after -1.5, at about -1.4.
  EXPECT_LT(x, -1.35f);
}

struct PairCase {
  const char* name;
  bool firstTrigger;
  bool secondTrigger;
  bool secondEnabled;
  bool separateLayers;
  bool expectEvents;
};

class PairRules : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRules, DecideWhetherAnOverlapRaisesHooks) {
  const PairCase& p = GetParam();
  SphereCollider& a = Body<SphereCollider>("a", Vec3(0), p.firstTrigger);
  // Default spheres have radius 0.5, so centres 0.5 apart overlap in every case and only the rules
  // decide about the hooks.
  SphereCollider& b = Body<SphereCollider>("b", Vec3(0.5f, 0, 0), p.secondTrigger);
  a.Object().SetLayer(8);
  b.Object().SetLayer(9);
  // Named in the opposite order to the objects' layers, so this also relies on the matrix being
  // symmetric.
  if (p.separateLayers) physics.SetLayerCollision(9, 8, false);
  b.SetEnabled(p.secondEnabled);
  Steps(3);
  if (p.expectEvents) {
    EXPECT_EQ(log, (std::vector<std::string>{"a enter b", "b enter a"}));
  } else {
    // The message is built only when the check fails, that is when the log has an entry, so
    // front() is valid here.
    EXPECT_TRUE(log.empty()) << log.front();
  }
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Physics, PairRules,
                         ::testing::Values(PairCase{"one_trigger", true, false, true, false, true},
                                           PairCase{"other_trigger", false, true, true, false, true},
                                           PairCase{"both_triggers", true, true, true, false, true},
                                           PairCase{"no_trigger", false, false, true, false, false},
                                           PairCase{"layers_separated", true, true, true, true, false},
                                           PairCase{"disabled_collider", true, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, LayerMatrixIsSymmetricAndChecksItsInput) {
  EXPECT_TRUE(physics.LayersCollide(3, 31));
  physics.SetLayerCollision(3, 31, false);
  EXPECT_FALSE(physics.LayersCollide(31, 3));
  // Parting layers 3 and 31 leaves layer 3 meeting itself.
  EXPECT_TRUE(physics.LayersCollide(3, 3));
  physics.SetLayerCollision(31, 3, true);
  EXPECT_TRUE(physics.LayersCollide(3, 31));
  // Layers run from 0 to 31. Setting a pair outside that range throws, while asking about one
  // simply answers false.
  EXPECT_THROW(physics.SetLayerCollision(0, 32, false), std::out_of_range);
  EXPECT_THROW(physics.SetLayerCollision(-1, 0, false), std::out_of_range);
  EXPECT_FALSE(physics.LayersCollide(0, 40));
}

TEST_F(PhysicsTest, MatrixChangeAppliesToAnOverlapInProgress) {
  Body<SphereCollider>("a", Vec3(0), true).Object().SetLayer(8);
  Body<SphereCollider>("b", Vec3(0.5f, 0, 0), false).Object().SetLayer(9);
  physics.SetLayerCollision(8, 9, false);
  Steps(2);
  EXPECT_TRUE(log.empty());
  physics.SetLayerCollision(8, 9, true);
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter b", "b enter a"}));
  log.clear();
  // Parting the layers ends the contact with exit hooks on both sides, unlike deactivation, which
  // ends it silently.
  physics.SetLayerCollision(8, 9, false);
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a exit b", "b exit a"}));
}

// Two overlapping colliders that sit still, kept apart by a trigger flag or by
// layers that do not meet; the change that lets them meet comes after the
// broad phase has settled them.
struct SettledChange {
  const char* name;
  bool firstTrigger;
  int secondLayer;  // layer 8 (the first's) meets 10, not 9
  // A plain function pointer, so the lambdas in the table cannot capture and get all they need as
  // arguments.
  void (*letMeet)(engine::PhysicsWorld& physics, Collider& first, Collider& second);
};

class SettledOverlap : public PhysicsTest, public ::testing::WithParamInterface<SettledChange> {};

TEST_P(SettledOverlap, MeetsAsSoonAsAChangeLetsIt) {
  const SettledChange& p = GetParam();
  SphereCollider& a = Body<SphereCollider>("a", Vec3(0), p.firstTrigger);
  SphereCollider& b = Body<SphereCollider>("b", Vec3(0.5f, 0, 0), false);
  a.Object().SetLayer(8);
  b.Object().SetLayer(p.secondLayer);
  // Done in both cases, but it keeps only the second apart: in the first, b is on layer 10 and
  // just the trigger flag is missing.
  physics.SetLayerCollision(8, 9, false);
  Steps(4);
  EXPECT_TRUE(log.empty());
  p.letMeet(physics, a, b);
  // Far fewer frames than the settling took: the change itself must bring the pair back, without
  // either object moving.
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter b", "b enter a"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, SettledOverlap,
                         ::testing::Values(SettledChange{"trigger_flag", false, 10,
                                                         [](engine::PhysicsWorld&, Collider& a, Collider&) {
                                                           a.isTrigger = true;
                                                         }},
                                           SettledChange{"object_layer", true, 9,
                                                         [](engine::PhysicsWorld&, Collider&, Collider& b) {
                                                           b.Object().SetLayer(10);
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, EventIsDroppedWhenAnEarlierHookDeactivatedTheObject) {
  // Two targets made first, so both pairs put a target before the missile.
  Body<SphereCollider>("t1", Vec3(-0.3f, 0, 0), false);
  Body<SphereCollider>("t2", Vec3(0.3f, 0, 0), false);
  SphereCollider& missile = Body<SphereCollider>("missile", Vec3(0), true);
  missile.Object().GetComponent<TriggerRecorder>()->deactivateOnEnter = true;
  Steps(3);
  // The pair with t1 comes first and both sides hear it, the missile last. Its hook then switches
  // it off, so the pair with t2 is dropped for both sides, though t2 itself is still active.
  EXPECT_EQ(log, (std::vector<std::string>{"t1 enter missile", "missile enter t1"}));
  EXPECT_FALSE(missile.IsRegistered());
  EXPECT_EQ(physics.ContactCount(), 0u);
}

TEST_F(PhysicsTest, ACrowdWithMorePairsThanBulletKeepsReadyStillTouchesPairByPair) {
  // Forty triggers and forty solid spheres in one spot: every pair with a
  // trigger in it touches, more pairs than Bullet's contact pools hold.
  constexpr int kEach = 40;
  std::vector<Transform*> bodies;
  for (int i = 0; i < kEach; ++i) {
    // Triggers are spread along x and solid spheres along y in steps of 0.01. The farthest centres
    // are about 0.55 apart, less than the 1.0 at which two spheres part, so all of them overlap.
    bodies.push_back(
        &Body<SphereCollider>("t" + std::to_string(i), Vec3(0.01f * i, 0, 0), true).GetTransform());
    bodies.push_back(
        &Body<SphereCollider>("s" + std::to_string(i), Vec3(0, 0.01f * i, 0), false).GetTransform());
  }
  // 80 bodies make 80 * 79 / 2 = 3160 pairs; the 40 * 39 / 2 = 780 between solid spheres raise
  // nothing, which leaves 2380.
  const size_t all = 2 * kEach * (2 * kEach - 1) / 2;
  const size_t solidPairs = kEach * (kEach - 1) / 2;
  const size_t pairs = all - solidPairs;
  // Guards the test's purpose: with a smaller kEach it would still pass but no longer strain the
  // contact pools.
  ASSERT_GT(pairs, 2000u);
  Steps(2);
  EXPECT_EQ(physics.ContactCount(), pairs);
  EXPECT_EQ(log.size(), 2 * pairs);  // each side of each pair hears its enter

  log.clear();
  // Ten units between neighbours parts every pair in one go, so as many contacts must end as
  // began.
  for (size_t i = 0; i < bodies.size(); ++i)
    bodies[i]->SetPosition(Vec3(10.0f * static_cast<float>(i), 0, 0));
  Steps(2);
  EXPECT_EQ(physics.ContactCount(), 0u);
  EXPECT_EQ(log.size(), 2 * pairs);
  for (const std::string& line : log) EXPECT_NE(line.find(" exit "), std::string::npos) << line;
}

TEST_F(PhysicsTest, DeactivationLeavesWithoutExitAndReactivationEntersAgain) {
  Body<BoxCollider>("zone", Vec3(0), true);
  SphereCollider& ball = Body<SphereCollider>("ball", Vec3(0.2f, 0, 0), false);
  Steps(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(physics.ColliderCount(), 2u);
  log.clear();

  ball.Object().SetActive(false);
  Steps(3);
  // No exit is raised on either side, not even for the zone, which stayed active. Code that counts
  // who is inside must not rely on an exit here.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(physics.ColliderCount(), 1u);

  ball.Object().SetActive(true);
  Steps(2);
  // The old contact was forgotten on leaving, so the ball enters anew although it never moved.
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter ball", "ball enter zone"}));
  log.clear();

  // Disabling the collider alone behaves the same way.
  ball.SetEnabled(false);
  Steps(2);
  ball.SetEnabled(true);
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter ball", "ball enter zone"}));
}

TEST_F(PhysicsTest, TemplatesStayOutAndClonesComeAndGo) {
  SceneObject& prefab = scene.CreateTemplate("prefab");
  prefab.AddComponent<SphereCollider>().isTrigger = true;
  Body<SphereCollider>("target", Vec3(0), false);
  Steps(1);
  // Only the target counts: a template's collider is not registered.
  EXPECT_EQ(physics.ColliderCount(), 1u);

  SceneObject& clone = scene.Instantiate(prefab);
  // The clone is registered as soon as it is made, before any step.
  EXPECT_EQ(physics.ColliderCount(), 2u);
  Steps(1);
  // The clone goes by its template's name. Only the target has a recorder, so the pair leaves one
  // line, not two.
  EXPECT_EQ(log, (std::vector<std::string>{"target enter prefab"}));

  scene.Destroy(clone);
  Steps(2);
  EXPECT_EQ(physics.ColliderCount(), 1u);
  EXPECT_EQ(physics.ContactCount(), 0u);
  EXPECT_EQ(log.size(), 1u);  // no exit for a destroyed object
}

TEST_F(PhysicsTest, RotatedScaledBoxBoundsAndShape) {
  BoxCollider& box = Body<BoxCollider>("box", Vec3(10, 0, 0), true);
  box.size = Vec3(2, 1, 1);
  box.center = Vec3(1, 0, 0);
  Transform& t = box.GetTransform();
  t.SetLocalScale(Vec3(1, 2, 3));    // half sizes 1, 1, 1.5
  t.SetEulerAngles(Vec3(0, 90, 0));  // local x turns to world -z

  engine::Bounds b = box.WorldBounds();
  // The local centre (1, 0, 0) turns to world (0, 0, -1), so the bounds sit at x = 10, z = -1. The
  // half sizes trade places too: world x gets the 1.5 of local z, world z the 1 of local x.
  EXPECT_NEAR(b.center.x, 10.0f, 1e-5f);
  EXPECT_NEAR(b.center.z, -1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 1.0f, 1e-5f);

  t.SetEulerAngles(Vec3(0, 45, 0));
  b = box.WorldBounds();
  // At 45 degrees both half sizes reach into each world axis by the root of one half: (1 + 1.5) *
  // 0.707 = 1.77.
  const float diag = 2.5f * std::sqrt(0.5f);
  EXPECT_NEAR(b.extents.x, diag, 1e-4f);
  EXPECT_NEAR(b.extents.z, diag, 1e-4f);

  // The physics shape is the turned box, not its bounds: a probe in a corner of
  // the bounds misses, one on the box's long axis hits.
  const Vec3 c = b.center;
  // Lies about 2.2 from the centre along the diagonal, past the box's half length of 1.5 even with
  // the probe's 0.1 taken off, yet inside the bounds.
  SphereCollider& corner = Body<SphereCollider>("corner", c + Vec3(diag - 0.2f, 0, diag - 0.2f), false);
  corner.radius = 0.1f;
  // Lies 1.2 from the centre along the box's local z, inside the half length of 1.5. Along local
  // x, where the half size is 1, it would miss, so this also checks which way the box is turned.
  SphereCollider& axis = Body<SphereCollider>("axis", c + Vec3(1.2f, 0, 1.2f) * std::sqrt(0.5f), false);
  axis.radius = 0.1f;
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"box enter axis", "axis enter box"}));
}

TEST_F(PhysicsTest, ScaledParentGrowsChildSphere) {
  SceneObject& parent = scene.CreateObject("parent");
  parent.GetTransform().SetLocalScale(Vec3(1, 3, 1));
  SceneObject& child = scene.CreateObject("child", &parent);
  auto& s = child.AddComponent<SphereCollider>();
  s.radius = 0.5f;
  const engine::Bounds b = s.WorldBounds();
  // A sphere stays a sphere: the largest scale, 3, applies in all directions, so x grows to 1.5
  // although its own scale is 1.
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.5f, 1e-5f);
}

struct CapsuleCase {
  const char* name;
  // Index of the long axis: 1 is y, 2 is z.
  int direction;
  Vec3 probe;
  bool hit;
};

class CapsuleProbe : public PhysicsTest, public ::testing::WithParamInterface<CapsuleCase> {};

TEST_P(CapsuleProbe, ReachesAlongItsAxisOnly) {
  const CapsuleCase& p = GetParam();
  CapsuleCollider& cap = Body<CapsuleCollider>("capsule", Vec3(0), true);
  cap.radius = 0.5f;
  // The height includes the round caps, so the capsule reaches 2 from its centre. A probe of
  // radius 0.1 at 1.8 touches and one at 2.3 does not; beside the axis, 0.8 less 0.1 is still
  // outside the radius of 0.5.
  cap.height = 4.0f;
  cap.direction = p.direction;
  SphereCollider& probe = Body<SphereCollider>("probe", p.probe, false);
  probe.radius = 0.1f;
  Steps(2);
  EXPECT_EQ(!log.empty(), p.hit);
}

INSTANTIATE_TEST_SUITE_P(Physics, CapsuleProbe,
                         ::testing::Values(CapsuleCase{"z_near_cap_end", 2, Vec3(0, 0, 1.8f), true},
                                           CapsuleCase{"z_beyond_cap_end", 2, Vec3(0, 0, 2.3f), false},
                                           CapsuleCase{"z_beside_axis", 2, Vec3(0.8f, 0, 0), false},
                                           CapsuleCase{"z_inside_radius", 2, Vec3(0.45f, 0, -1.0f), true},
                                           CapsuleCase{"y_misses_z_probe", 1, Vec3(0, 0, 1.8f), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CapsuleBoundsAlongZ) {
  CapsuleCollider& cap = Body<CapsuleCollider>("capsule", Vec3(1, 2, 3), true);
  cap.direction = 2;
  cap.radius = 0.5f;
  cap.height = 4.0f;
  // The cross axes have scales 2 and 1, and the larger one makes the radius 1 in both x and y. The
  // height follows z's own scale of 1, so the half length stays 2.
  cap.GetTransform().SetLocalScale(Vec3(2, 1, 1));  // radius follows the wider cross axis
  const engine::Bounds b = cap.WorldBounds();
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 2.0f, 1e-5f);
  EXPECT_NEAR(b.center.z, 3.0f, 1e-5f);
}

enum class Shape { Sphere, Box, Capsule };

Collider& AddShape(SceneObject& o, Shape shape) {
  switch (shape) {
    case Shape::Sphere:
      return o.AddComponent<SphereCollider>();
    case Shape::Box:
      return o.AddComponent<BoxCollider>();
    // Leaves the switch for the return below it, so the function returns a collider on every path.
    case Shape::Capsule:
      break;
  }
  return o.AddComponent<CapsuleCollider>();
}

class Coincident : public PhysicsTest, public ::testing::WithParamInterface<std::tuple<Shape, Shape>> {};

// Shapes sharing one centre (a body reset onto something at the origin) are the
// hardest case for contact generation: every combination must still touch.
TEST_P(Coincident, ShapesAtTheSamePlaceTouch) {
  const auto [first, second] = GetParam();
  SceneObject& a = scene.CreateObject("a");
  // Only the first object records, so each pair of shapes leaves exactly one line.
  a.AddComponent<TriggerRecorder>().log = &log;
  AddShape(a, first).isTrigger = true;
  SceneObject& b = scene.CreateObject("b");
  AddShape(b, second);
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a enter b"}));
}

// Three shapes against three give nine tests, so each mixed pair runs both ways round, with either
// shape as the trigger.
INSTANTIATE_TEST_SUITE_P(Physics, Coincident,
                         ::testing::Combine(::testing::Values(Shape::Sphere, Shape::Box, Shape::Capsule),
                                            ::testing::Values(Shape::Sphere, Shape::Box, Shape::Capsule)));

TEST_F(PhysicsTest, RescaledColliderUpdatesItsShape) {
  SphereCollider& zone = Body<SphereCollider>("zone", Vec3(0), true);
  Body<SphereCollider>("ball", Vec3(3, 0, 0), false).radius = 0.1f;
  Steps(2);
  EXPECT_TRUE(log.empty());
  // The ball's near side is 2.9 from the centre: out of reach of radius 0.5, within reach of
  // radius 4. Neither object moves, so only the new scale can cause the contact.
  zone.GetTransform().SetLocalScale(Vec3(8.0f));  // radius 4
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter ball", "ball enter zone"}));
}

// Colliders are placed again only when something they hang from changed:
// each way a collider's world place can change must still reach Bullet.
TEST_F(PhysicsTest, EveryWayOfMovingAColliderReachesThePhysics) {
  Body<SphereCollider>("zone", Vec3(0), true);
  SceneObject& rig = scene.CreateObject("rig");
  rig.GetTransform().SetPosition(Vec3(10, 0, 0));
  // The collider hangs two levels below the rig and its own transform is left alone at first, so
  // changes higher up have to be noticed on its behalf.
  SceneObject& arm = scene.CreateObject("arm", &rig);
  SceneObject& hand = scene.CreateObject("hand", &arm);
  hand.AddComponent<TriggerRecorder>().log = &log;
  SphereCollider& ball = hand.AddComponent<SphereCollider>();
  ball.radius = 0.25f;
  Steps(2);
  ASSERT_TRUE(log.empty());

  const std::vector<std::string> enter = {"zone enter hand", "hand enter zone"};
  const std::vector<std::string> exit = {"zone exit hand", "hand exit zone"};
  // Runs the physics, compares the log and empties it, so each change is judged alone. An empty
  // list means that the change must raise nothing.
  const auto expectAfter = [&](const char* what, const std::vector<std::string>& expected) {
    Steps(2);
    EXPECT_EQ(log, expected) << what;
    log.clear();
  };

  rig.GetTransform().SetPosition(Vec3(0));  // the root moves
  expectAfter("root moved in", enter);
  ball.center = Vec3(0, 0, 5);  // the collider's own centre
  expectAfter("centre moved out", exit);
  ball.center = Vec3(0);
  expectAfter("centre moved back", enter);
  // The quarter turn about y sends the arm's local z to world x, so the hand's place at z = 3
  // becomes (3, 0, 0), out of the zone.
  arm.GetTransform().SetLocalRotation(engine::AngleAxis(90.0f, Vec3(0, 1, 0)));
  hand.GetTransform().SetLocalPosition(Vec3(0, 0, 3));  // turned by the arm: along +x
  expectAfter("hand moved out", exit);
  arm.GetTransform().Rotate(Vec3(0, 1, 0), 90.0f);  // a middle link turns: the hand swings to -z, still out
  expectAfter("middle link turned", {});
  // The hand's distance shrinks from 3 to 0.3 and the ball's radius to 0.025; 0.3 is less than 0.5
  // + 0.025, so they touch.
  arm.GetTransform().SetLocalScale(Vec3(0.1f));  // and shrinks: the hand is pulled in
  expectAfter("middle link scaled", enter);
  SceneObject& far = scene.CreateObject("far");
  far.GetTransform().SetPosition(Vec3(0, 50, 0));
  // The hand keeps its local place under the new parent, which is what carries it away: it ends up
  // near (0, 50, 3).
  hand.SetParent(&far);  // a new parent
  expectAfter("reparented away", exit);
  hand.SetParent(&arm);
  expectAfter("reparented back", enter);
}

TEST(Rigidbody, KinematicMovesLandOnTheTransformAtOnce) {
  engine::Runtime rt;
  SceneObject& parent = rt.GetScene().CreateObject("parent");
  parent.GetTransform().SetPosition(Vec3(5, 0, 0));
  // The parent is moved and turned, so a world position or rotation written as if it were local
  // would land in the wrong place.
  parent.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
  SceneObject& o = rt.GetScene().CreateObject("body", &parent);
  auto& rb = o.AddComponent<engine::Rigidbody>();
  EXPECT_TRUE(rb.isKinematic);
  // The position is in world space and is read back without a tick, so the move must not wait for
  // a physics step.
  rb.MovePosition(Vec3(1, 2, 3));
  const engine::Quat q = engine::Euler(0, 30, 0);
  rb.MoveRotation(q);
  EXPECT_NEAR(glm::length(o.GetTransform().Position() - Vec3(1, 2, 3)), 0.0f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::fabs(glm::dot(o.GetTransform().Rotation(), q)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(rb.Position() - Vec3(1, 2, 3)), 0.0f, 1e-5f);
}

}  // namespace
