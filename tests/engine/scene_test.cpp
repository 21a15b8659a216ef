#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::Behaviour;
using engine::Runtime;
using engine::SceneObject;

std::vector<std::string>* g_log = nullptr;

/// Writes every hook it hears, prefixed with its tag.
class Recorder : public Behaviour {
  ENGINE_COMPONENT(Recorder)
 public:
  std::string tag;
  SceneObject* spawnOnStart = nullptr;  // clones this template in its start hook

 protected:
  void Say(const char* hook) {
    if (g_log) g_log->push_back(tag + ":" + hook);
  }
  void OnCreate() override { Say("create"); }
  void OnStart() override {
    Say("start");
    if (spawnOnStart) Object().GetScene().Instantiate(*spawnOnStart);
  }
  void OnFrame() override { Say("frame"); }
  void OnEnable() override { Say("enable"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }

  Recorder& Add(SceneObject& o, const std::string& tag) {
    auto& r = o.AddComponent<Recorder>();
    r.tag = tag;
    return r;
  }
  std::vector<std::string> Take() {
    auto out = log;
    log.clear();
    return out;
  }

  Runtime rt{Runtime::Options{1, "", false}};
  engine::Scene& scene = rt.GetScene();
  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(SceneTest, CreationHooksOfABuiltSceneAllRunBeforeAnyStart) {
  auto& a = scene.CreateObject("a");
  auto& b = scene.CreateObject("b");
  Add(a, "a");
  Add(b, "b");
  scene.Tick(1.0f / 60);
  EXPECT_EQ(Take(), (Lines{"a:create", "a:enable", "b:create", "b:enable", "a:start", "b:start", "a:frame",
                           "b:frame"}));
  scene.Tick(1.0f / 60);
  EXPECT_EQ(Take(), (Lines{"a:frame", "b:frame"}));
}

TEST_F(SceneTest, EnableAndDisableFollowTheHierarchy) {
  auto& parent = scene.CreateObject("parent");
  auto& child = scene.CreateObject("child", &parent);
  Add(child, "c");
  scene.Tick(1.0f / 60);
  Take();

  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_EQ(Take(), (Lines{"c:disable"}));
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(Take().empty()) << "no frame hook while the parent is off";

  child.SetActive(false);  // no change seen: already off through the parent
  parent.SetActive(true);
  EXPECT_TRUE(Take().empty());
  child.SetActive(true);
  EXPECT_EQ(Take(), (Lines{"c:enable"}));
}

TEST_F(SceneTest, AnObjectFirstActivatedLaterIsCreatedThenAndStartsBeforeItsFirstFrame) {
  auto& o = scene.CreateObject("late");
  o.SetActive(false);
  Add(o, "l");
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(Take().empty());
  o.SetActive(true);
  EXPECT_EQ(Take(), (Lines{"l:create", "l:enable"}));
  scene.Tick(1.0f / 60);
  EXPECT_EQ(Take(), (Lines{"l:start", "l:frame"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  auto& o = scene.CreateObject("doomed");
  Add(o, "d");
  scene.Tick(1.0f / 60);
  Take();
  scene.Destroy(o);
  EXPECT_TRUE(Take().empty());
  EXPECT_NE(scene.Find("doomed"), nullptr);
  scene.Tick(1.0f / 60);
  EXPECT_EQ(Take(), (Lines{"d:frame", "d:disable", "d:destroy"}));
  EXPECT_EQ(scene.Find("doomed"), nullptr);
}

TEST_F(SceneTest, ACloneMadeInAStartHookStartsBeforeItsFirstFrame) {
  auto& tmpl = scene.CreateTemplate("tmpl");
  Add(tmpl, "t");
  auto& spawner = scene.CreateObject("spawner");
  Add(spawner, "s").spawnOnStart = &tmpl;
  scene.Tick(1.0f / 60);
  EXPECT_EQ(Take(), (Lines{"s:create", "s:enable", "s:start", "t:create", "t:enable", "t:start", "s:frame",
                           "t:frame"}));
}

TEST_F(SceneTest, TemplatesNeverRunHooks) {
  auto& tmpl = scene.CreateTemplate("tmpl");
  Add(tmpl, "t");
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(tmpl.ActiveInHierarchy());
  EXPECT_TRUE(tmpl.ActiveSelf());
}

TEST_F(SceneTest, FrameTimeIsCappedSoAStallSlowsTheGame) {
  scene.Tick(5.0f);
  EXPECT_FLOAT_EQ(rt.GetTime().deltaTime, 1.0f / 3.0f);
  EXPECT_NEAR(rt.GetTime().time, 1.0 / 3.0, 1e-6);
}

/// Counts physics steps and frames.
class StepCounter : public Behaviour {
  ENGINE_COMPONENT(StepCounter)
 public:
  int steps = 0;
  int frames = 0;
  float stepDt = 0;

 protected:
  void OnPhysicsStep() override {
    ++steps;
    stepDt = engine::Runtime::Get().GetTime().deltaTime;
  }
  void OnFrame() override { ++frames; }
};

TEST_F(SceneTest, FixedStepsFollowTheAccumulatedFrameTime) {
  auto& counter = scene.CreateObject("c").AddComponent<StepCounter>();
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(counter.frames, 60);
  EXPECT_EQ(counter.steps, 50);  // one second at 0.02 s a step
  EXPECT_FLOAT_EQ(counter.stepDt, 0.02f);
  EXPECT_FLOAT_EQ(rt.GetTime().deltaTime, 1.0f / 60);
}

}  // namespace
