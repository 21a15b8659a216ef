// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/script_runner.h"
#include "core/event_channel.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "game/game_mode.h"
#include "reliability/game_invariants.h"
#include "support/fresh_runtime.h"
#include "support/scene_fixture.h"
#include "support/temp_folder.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

/// Counts what the frame loop runs: physics steps, frames and the passes of
/// a routine that repeats every quarter second.
class Counter : public engine::Behaviour {
 public:
  int steps = 0;
  int frames = 0;
  int passes = 0;
  float stepTime = 0;

  engine::Routine Repeat() {
    for (;;) {
      co_await engine::WaitSeconds{0.25f};
      ++passes;
    }
  }

 protected:
  void OnStart() override { StartRoutine(Repeat()); }
  void OnPhysicsStep() override {
    ++steps;
    stepTime += engine::Runtime::Get().GetTime().deltaTime;
  }
  void OnFrame() override { ++frames; }

  ENGINE_COMPONENT(Counter)
};

class LongFrame : public SceneFixture {
 protected:
  LongFrame() : counter(Make("counter").AddComponent<Counter>()) { Frame(); }
  void ExpectOddFramesAreHarmless(std::span<const float> odd);
  Counter& counter;
};

// A stall of five seconds counts as the longest frame the loop accepts: the
// clock, the physics steps and the routines all see that much time, once.
TEST_F(LongFrame, AStallIsCappedAndFollowedByEveryClock) {
  Advance(1.0f);
  const auto& time = Runtime().GetTime();
  const float cap = time.maximumDeltaTime;
  const double before = time.time;
  const int steps = counter.steps, passes = counter.passes, frames = counter.frames;

  Frame(5.0f);
  EXPECT_FLOAT_EQ(time.deltaTime, cap);
  EXPECT_NEAR(time.time - before, cap, 1e-6);
  EXPECT_EQ(counter.frames - frames, 1);
  // The steps cover the capped time, never the stall.
  const int stallSteps = counter.steps - steps;
  EXPECT_NEAR(stallSteps * time.fixedDeltaTime, cap, time.fixedDeltaTime);
  // A repeating routine runs once, as in any frame longer than its wait,
  // instead of once per wait that fits into the stall.
  EXPECT_EQ(counter.passes - passes, 1);

  // Afterwards the loop goes on at its normal pace: no debt is paid back.
  const int stepsAfterStall = counter.steps;
  const int passesAfterStall = counter.passes;
  Advance(2.0f);
  EXPECT_NEAR(counter.steps - stepsAfterStall, 100, 1);
  EXPECT_NEAR(counter.passes - passesAfterStall, 8, 1);
  EXPECT_NEAR(counter.stepTime, counter.steps * time.fixedDeltaTime, 1e-3);
}

// Frames of no time, of negative time (a clock that stepped back) or of no
// number at all neither move the clock backward nor poison it.
TEST_F(LongFrame, OddFrameTimesKeepTheClockFiniteAndForward) {
  const float odd[] = {0.0f,
                       -1.0f,
                       -1e30f,
                       1e-9f,
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       1e30f};
  ExpectOddFramesAreHarmless(odd);
}

// A frame time that is not a number counts as no time.
TEST_F(LongFrame, AFrameTimeThatIsNotANumberCountsAsNoTime) {
  const float odd[] = {std::numeric_limits<float>::quiet_NaN()};
  ExpectOddFramesAreHarmless(odd);
}

void LongFrame::ExpectOddFramesAreHarmless(std::span<const float> odd) {
  const auto& time = Runtime().GetTime();
  for (float dt : odd) {
    SCOPED_TRACE(dt);
    const double before = time.time;
    const int steps = counter.steps;
    Frame(dt);
    ASSERT_TRUE(std::isfinite(time.time));
    ASSERT_TRUE(std::isfinite(time.deltaTime));
    EXPECT_GE(time.time, before);
    EXPECT_LE(time.time - before, time.maximumDeltaTime + 1e-6);
    EXPECT_LE(counter.steps - steps, static_cast<int>(time.maximumDeltaTime / time.fixedDeltaTime) + 1);
  }
  // And the loop still runs normally.
  const int steps = counter.steps;
  Advance(1.0f);
  EXPECT_NEAR(counter.steps - steps, 50, 1);
}

// In a game, a stall adds the capped time to the survive time and to the
// score, and the plane and the missiles move no farther than they fly in that
// much time; every invariant of the game holds after it.
TEST(LongFrameInPlay, AStallInAGameMovesEverythingByTheCappedTimeOnly) {
  TempFolder dir;
  {
    FreshSession session(dir.File("data"));
    app::Autopilot pilot(session, 1);
    GameInvariants invariants(session);
    GameMode* mode = session.Scene().gameMode;
    ASSERT_NE(mode, nullptr);
    for (int i = 0; i < 60 * 30 && !(mode->IsGameStarted && mode->SurviveTime > 3.0f); ++i) pilot.Step();
    ASSERT_TRUE(mode->IsGameStarted);

    const float cap = session.Runtime().GetTime().maximumDeltaTime;
    engine::Transform& plane = session.Scene().plane->GetTransform();
    // How far the plane flies in normal frames over the capped time.
    engine::Vec3 from = plane.Position();
    const float survive0 = mode->SurviveTime;
    int normalFrames = static_cast<int>(std::round(cap / app::kHeadlessFrame));
    for (int i = 0; i < normalFrames; ++i) session.Frame(app::kHeadlessFrame);
    const float normalDistance = glm::length(plane.Position() - from);
    const float normalSurvive = mode->SurviveTime - survive0;
    ASSERT_TRUE(mode->IsGameStarted) << "the plane died before the stall";

    from = plane.Position();
    const float survive1 = mode->SurviveTime;
    session.Frame(5.0f);
    EXPECT_NEAR(mode->SurviveTime - survive1, cap, 1e-4);
    EXPECT_NEAR(mode->SurviveTime - survive1, normalSurvive, 1e-3);
    EXPECT_LE(glm::length(plane.Position() - from), normalDistance * 1.25f + 0.01f);
    const auto broken = invariants.Check();
    EXPECT_TRUE(broken.empty()) << broken.front();

    // Play goes on after it.
    for (int i = 0; i < 120; ++i) {
      pilot.Step();
      const auto later = invariants.Check();
      ASSERT_TRUE(later.empty()) << later.front();
    }
  }
}

}  // namespace
}  // namespace contrail::test
