// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::WaitSeconds;

// Its routines leave their progress in public fields, so a test can tell a routine that ended from
// one that was cut off: only a full run sets `ended`.
class Waiter : public engine::Behaviour {
  ENGINE_COMPONENT(Waiter)
 public:
  int passes = 0;
  uint64_t endedOnFrame = 0;
  bool ended = false;

  Routine WaitThenMark(float seconds) {
    ++passes;
    co_await WaitSeconds{seconds};
    ++passes;
    endedOnFrame = engine::Runtime::Get().GetTime().frameCount;
    ended = true;
  }
  Routine EveryFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      ++passes;
      co_await NextFrame{};
    }
    ended = true;
  }
  Routine StopsItself() {
    ++passes;
    // Called from inside the routine being stopped, which must still run on safely to its next
    // wait.
    StopAllRoutines();
    co_await NextFrame{};
    ++passes;  // never reached
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60);
  }
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  // These references reach into the runtime, so it has to be declared before them.
  engine::Scene& scene = rt.GetScene();
  engine::SceneObject& obj = scene.CreateObject("o");
  Waiter& w = obj.AddComponent<Waiter>();
};

TEST_F(RoutineTest, FirstPassRunsAtOnceAndAWaitEndsOnTheFirstFrameAtOrPastIt) {
  Frames(1);
  const uint64_t startFrame = rt.GetTime().frameCount;
  w.StartRoutine(w.WaitThenMark(3.0f));
  EXPECT_EQ(w.passes, 1);
  // 3 seconds at 60 frames a second are 180 frames, so after 179 the wait must still be running.
  Frames(179);
  EXPECT_FALSE(w.ended);
  Frames(1);
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(w.endedOnFrame, startFrame + 180);
  EXPECT_EQ(scene.ActiveRoutineCount(), 0u);
}

TEST_F(RoutineTest, AZeroWaitStillEndsOnALaterFrame) {
  Frames(1);
  w.StartRoutine(w.WaitThenMark(0.0f));
  EXPECT_FALSE(w.ended);
  Frames(1);
  EXPECT_TRUE(w.ended);
}

TEST_F(RoutineTest, StoppingEndsIt) {
  const auto id = w.StartRoutine(w.WaitThenMark(1.0f));
  w.StopRoutine(id);
  Frames(120);
  EXPECT_FALSE(w.ended);
  EXPECT_EQ(w.passes, 1);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutinesAndStartingOnAnInactiveObjectFails) {
  w.StartRoutine(w.EveryFrame(100));
  Frames(3);
  obj.SetActive(false);
  const int passes = w.passes;
  obj.SetActive(true);
  Frames(10);
  // Switching the object on again doesn't resume the routine.
  EXPECT_EQ(w.passes, passes);
  obj.SetActive(false);
  // An id of 0 means that the routine was not started.
  EXPECT_EQ(w.StartRoutine(w.EveryFrame(1)), 0u);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
  w.StartRoutine(w.EveryFrame(100));
  scene.Destroy(obj);
  // Destruction waits for the end of a frame, so the count is checked only after ticking.
  Frames(2);
  EXPECT_EQ(scene.ActiveRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfFromInside) {
  w.StartRoutine(w.StopsItself());
  Frames(3);
  EXPECT_EQ(w.passes, 1);
  EXPECT_EQ(scene.ActiveRoutineCount(), 0u);
}

}  // namespace
