// SPDX-License-Identifier: MIT
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/runtime.h"

namespace {

using engine::Behaviour;
using engine::Runtime;
using engine::SceneObject;

// Points to the running test's list and is null between tests. The fixture's list is destroyed
// before its runtime, so hooks that fire while the runtime shuts down must find null here, not a
// dead list.
std::vector<std::string>* g_log = nullptr;

/// Writes every hook it hears, prefixed with its tag.
class HookRecorder : public Behaviour {
  ENGINE_COMPONENT(HookRecorder)
 public:
  std::string tag;
  SceneObject* spawnOnStart = nullptr;  // clones this template in its start hook

 protected:
  void Say(const char* hook) {
    if (g_log) g_log->push_back(tag + ":" + hook);
  }
  void OnCreate() override { Say("create"); }
  void OnStart() override {
    // Logged before the clone is made, so that "start" of the spawner comes ahead of the clone's
    // "create" in the expected order.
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

  // The tag is set after the component has been added. That is early enough because the create
  // hook waits for the next tick, or for the object's activation, and so already logs the tag.
  HookRecorder& Add(SceneObject& o, const std::string& tag) {
    auto& r = o.AddComponent<HookRecorder>();
    r.tag = tag;
    return r;
  }
  // Returns the lines since the last call and empties the list, so each check sees only what its
  // own step caused.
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
  // The hooks come in phases over all objects. Create and enable run together for each object in
  // turn, then all starts, then all frames. A start hook can therefore count on every other object
  // being created.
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
  // The parent is on again, so this is the moment the child's state in the hierarchy really
  // changes, and the only one that is heard.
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
  // Create and enable run inside SetActive itself, without a tick. The start hook waits for the
  // next tick, where it comes just before the first frame hook.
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
  // Until the tick ends the object can still be found, and it even hears one more frame hook
  // before it is disabled and destroyed.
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
  // The clone catches up within the same tick. It is created, enabled and started while starts are
  // still being handled, so both objects hear their first frame hook together. Its lines carry "t"
  // because the tag is copied from the template.
  EXPECT_EQ(Take(), (Lines{"s:create", "s:enable", "s:start", "t:create", "t:enable", "t:start", "s:frame",
                           "t:frame"}));
}

TEST_F(SceneTest, TemplatesNeverRunHooks) {
  auto& tmpl = scene.CreateTemplate("tmpl");
  Add(tmpl, "t");
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(tmpl.ActiveInHierarchy());
  // A template keeps its own active flag, yet counts as inactive in the hierarchy, and that keeps
  // its hooks from running.
  EXPECT_TRUE(tmpl.ActiveSelf());
}

TEST_F(SceneTest, FrameTimeIsCappedSoAStallSlowsTheGame) {
  scene.Tick(5.0f);
  // A frame of 5 seconds counts as a third of a second, and the total time grows by the capped
  // amount too.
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
    // Reads the time as a step sees it: during a step, deltaTime is the step's length and not the
    // frame's.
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
  // After the tick, deltaTime is the frame's length again.
  EXPECT_FLOAT_EQ(rt.GetTime().deltaTime, 1.0f / 60);
}

}  // namespace

namespace {

// The frame loop calls only the hooks a behaviour's class overrides; these
// classes reach their overrides in the ways that must still count.
class FrameBase : public engine::Behaviour {
  ENGINE_COMPONENT(FrameBase)
 public:
  int frames = 0;

 protected:
  void OnFrame() override { ++frames; }
};

/// Overrides nothing itself: its frame hook is its base's.
class FrameDerived : public FrameBase {
  ENGINE_COMPONENT(FrameDerived)
};

// Having virtual functions, it takes up room of its own at the front of a class that lists it
// first, which moves the behaviour base away from the object's start.
struct Listener {
  virtual ~Listener() = default;
  virtual void Hear() {}
};

/// An interface before the behaviour base, so the behaviour sits at an offset.
class StepsWithInterface : public Listener, public engine::Behaviour {
  ENGINE_COMPONENT(StepsWithInterface)
 public:
  int steps = 0;
  int guis = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
  void OnGui() override { ++guis; }
};

TEST(FrameLoop, HooksReachedThroughABaseOrBehindAnInterfaceAreCalled) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& o = rt.GetScene().CreateObject("o");
  auto& derived = o.AddComponent<FrameDerived>();
  auto& steps = o.AddComponent<StepsWithInterface>();
  for (int i = 0; i < 3; ++i) rt.GetScene().Tick(1.0f / 60);
  // One tick gives one frame hook and one GUI pass, but physics steps depend on the time gathered.
  // Here 0.01 s is left over after the second step.
  EXPECT_EQ(derived.frames, 3);
  EXPECT_EQ(steps.guis, 3);
  EXPECT_EQ(steps.steps, 2);  // 0.05 s of frames: two 0.02 s steps
}

/// Hears only the start: no per-frame hook of its own.
class StartOnly : public engine::Behaviour {
  ENGINE_COMPONENT(StartOnly)
 public:
  int starts = 0;

 protected:
  void OnStart() override { ++starts; }
};

/// Overrides the frame hook in a private section.
class PrivateFrame : public engine::Behaviour {
  ENGINE_COMPONENT(PrivateFrame)
 public:
  int frames = 0;

 private:
  void OnFrame() override { ++frames; }
};

/// Overloads the frame hook's name without overriding it.
class FrameOverload : public engine::Behaviour {
  ENGINE_COMPONENT(FrameOverload)
 public:
  using engine::Behaviour::OnFrame;
  // Declaring this hides the inherited hook of the same name, and the using line makes that one
  // visible again beside it.
  void OnFrame(int) {}
};

// Wraps the member template in a plain function. All its instances share one signature, so the
// table below can hold a different class in each row.
template <class T>
engine::Behaviour& AddBehaviour(SceneObject& o) {
  return o.AddComponent<T>();
}

TEST(FrameLoop, OnlyTheHooksAClassOverridesAreDispatched) {
  using Hook = engine::Scene::FrameHook;
  struct Case {
    const char* what;
    engine::Behaviour& (*add)(SceneObject&);
    // The hooks expected for one behaviour of the class, each 0 or 1.
    size_t steps, frames, guis;
  };
  const Case cases[] = {
      {"no per-frame hook", &AddBehaviour<StartOnly>, 0, 0, 0},
      {"frame hook", &AddBehaviour<FrameBase>, 0, 1, 0},
      {"frame hook of its base", &AddBehaviour<FrameDerived>, 0, 1, 0},
      {"private frame hook", &AddBehaviour<PrivateFrame>, 0, 1, 0},
      {"step and GUI hooks behind an interface", &AddBehaviour<StepsWithInterface>, 1, 0, 1},
      // Counted as overriding (the name is its own), so called in vain but never skipped.
      {"frame hook's name overloaded", &AddBehaviour<FrameOverload>, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // A new runtime for each case keeps the behaviours of the one before out of the counts.
    engine::Runtime rt{engine::Runtime::Options{1, "", false}};
    engine::Scene& scene = rt.GetScene();
    c.add(scene.CreateObject("live"));
    // A template's behaviour hands its hooks on to its clone.
    SceneObject& prefab = scene.CreateTemplate("prefab");
    c.add(prefab);
    scene.Instantiate(prefab);
    scene.Tick(1.0f / 60);
    // Two behaviours count, the one on the live object and the clone's. The template's own is not
    // dispatched, or the factor would be 3.
    EXPECT_EQ(scene.HookedCount(Hook::PhysicsStep), 2 * c.steps) << c.what;
    EXPECT_EQ(scene.HookedCount(Hook::Frame), 2 * c.frames) << c.what;
    EXPECT_EQ(scene.HookedCount(Hook::Gui), 2 * c.guis) << c.what;
  }
}

TEST(FrameLoop, APrivateOverrideAndACloneOfOneAreCalled) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  engine::Scene& scene = rt.GetScene();
  auto& live = scene.CreateObject("o").AddComponent<PrivateFrame>();
  SceneObject& prefab = scene.CreateTemplate("prefab");
  prefab.AddComponent<PrivateFrame>();
  // Cloned before the first tick, so it hears the same three frames as the live object.
  auto* clone = scene.Instantiate(prefab).GetComponent<PrivateFrame>();
  auto& starter = scene.CreateObject("s").AddComponent<StartOnly>();
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(live.frames, 3);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->frames, 3);
  EXPECT_EQ(starter.starts, 1);
}

/// Counts every hook it hears; only what is drawn depends on it.
class LookOnly : public engine::Behaviour {
  ENGINE_COMPONENT(LookOnly)
 public:
  // Marks the class for the scene: where the runtime presents no media, its step, frame and GUI
  // hooks are not called, while create and start still run.
  static constexpr bool kPresentationOnly = true;
  int creates = 0, starts = 0, steps = 0, frames = 0, guis = 0;

 protected:
  void OnCreate() override { ++creates; }
  void OnStart() override { ++starts; }
  void OnPhysicsStep() override { ++steps; }
  void OnFrame() override { ++frames; }
  void OnGui() override { ++guis; }
};

TEST(FrameLoop, WithoutPicturesOrSoundPresentationAndInterfaceDrawingNeverRun) {
  struct Case {
    bool presents;
    int perFrameHooks;  // frames heard by the look, and GUI passes by the interface
  };
  for (const Case c : {Case{true, 3}, Case{false, 0}}) {
    engine::Runtime::Options options{1, "", false};
    // Has to be set before the runtime is built from these options.
    options.presentsMedia = c.presents;
    engine::Runtime rt{options};
    engine::Scene& scene = rt.GetScene();
    auto& look = scene.CreateObject("look").AddComponent<LookOnly>();
    SceneObject& prefab = scene.CreateTemplate("prefab");
    prefab.AddComponent<LookOnly>();
    auto* clone = scene.Instantiate(prefab).GetComponent<LookOnly>();
    auto& game = scene.CreateObject("game").AddComponent<StepsWithInterface>();
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60);
    const std::string what = c.presents ? "presenting" : "headless";
    // Created and started as everything else, once.
    EXPECT_EQ(look.creates, 1) << what;
    EXPECT_EQ(look.starts, 1) << what;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->starts, 1) << what;
    EXPECT_EQ(look.frames, c.perFrameHooks) << what;
    EXPECT_EQ(clone->frames, c.perFrameHooks) << what;
    // The 2 comes from three frames of 1/60 s, 0.05 s in all, which hold two steps of 0.02 s.
    // Headless, this look hears none of them, although the game object still does.
    EXPECT_EQ(look.steps, c.presents ? 2 : 0) << what;
    // Adds the GUI passes of both objects: 3 + 3 when presenting and 0 when headless. The game
    // object is not marked as presentation only, so its drawing hook is dropped for being a GUI
    // hook, while its physics steps go on.
    EXPECT_EQ(look.guis + game.guis, 2 * c.perFrameHooks) << what;
    // The game's own hooks run either way.
    EXPECT_EQ(game.steps, 2) << what;
  }
}

TEST(FrameLoop, ABehaviourSwitchedOffAndOnAgainIsCalledAgain) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& o = rt.GetScene().CreateObject("o");
  auto& b = o.AddComponent<FrameBase>();
  rt.GetScene().Tick(1.0f / 60);
  b.SetEnabled(false);
  rt.GetScene().Tick(1.0f / 60);
  o.SetActive(false);
  // Enabled again while its object is off, so it must stay silent in the next tick. Only the
  // object's own activation brings it back.
  b.SetEnabled(true);
  rt.GetScene().Tick(1.0f / 60);
  EXPECT_EQ(b.frames, 1);
  o.SetActive(true);
  rt.GetScene().Tick(1.0f / 60);
  rt.GetScene().Tick(1.0f / 60);
  // One frame before it was switched off and two after the object came back. The two ticks in
  // between, first with the behaviour off and then with the object off, add nothing.
  EXPECT_EQ(b.frames, 3);
}

}  // namespace
