// SPDX-License-Identifier: MIT
// A paused game: game time stands, the interface goes on, and the game's
// routines pick up after the pause as if it had not happened.

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::Routine;
using engine::WaitSeconds;

// Puts two copies of one counting behaviour side by side, one that stops with the game and one
// that asks to run through a pause, and compares what each has done. The fixture builds both in a
// fresh runtime and drives frames by hand at 1/60 s, so elapsed time follows from the frame count.
// The pause test notes counters and clocks before each change and checks the differences
// afterwards, since the same objects run on from one way of pausing to the next.
class Ticker : public engine::Behaviour {
  ENGINE_COMPONENT(Ticker)
 public:
  bool interface = false;
  int frames = 0;
  int steps = 0;
  bool ended = false;
  double endedAt = 0;

  bool RunsWhileGamePaused() const override { return interface; }
  Routine Wait(float seconds) {
    co_await WaitSeconds{seconds};
    ended = true;
    endedAt = engine::Runtime::Get().GetTime().time;
  }

 protected:
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
};

class GamePause : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60);
  }
  // Members are built in the order they are declared, so the runtime must stay first: the scene
  // and both tickers come out of it.
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  engine::Scene& scene = rt.GetScene();
  Ticker& game = scene.CreateObject("game").AddComponent<Ticker>();
  Ticker& ui = [this]() -> Ticker& {
    Ticker& t = scene.CreateObject("ui").AddComponent<Ticker>();
    t.interface = true;
    return t;
  }();
};

TEST_F(GamePause, PauseOrLostFocusStopsGameHooksStepsAndRoutinesButNotTheInterface) {
  const struct {
    const char* name;
    bool byPause;
  } ways[] = {{"pause", true}, {"focus", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Frames(6);
    game.StartRoutine(game.Wait(1.0f));
    ui.StartRoutine(ui.Wait(1.0f));
    const int frames = game.frames, steps = game.steps, uiFrames = ui.frames;
    const double gameTime = rt.GetTime().gameTime, loopTime = rt.GetTime().time;
    if (way.byPause)
      scene.SetGamePaused(true);
    else
      rt.GetApplication().SetFocused(false);
    EXPECT_TRUE(scene.GamePaused());
    // 120 frames of 1/60 s are two seconds of loop time, so the interface's one-second wait ends
    // about half way through.
    Frames(120);
    EXPECT_EQ(game.frames, frames);
    EXPECT_EQ(game.steps, steps);
    EXPECT_FALSE(game.ended);
    EXPECT_EQ(rt.GetTime().gameTime, gameTime);
    EXPECT_NEAR(rt.GetTime().time, loopTime + 2.0, 1e-6);
    // The interface's frames and its routine go on in game-loop time.
    EXPECT_EQ(ui.frames, uiFrames + 120);
    EXPECT_TRUE(ui.ended);
    EXPECT_NEAR(ui.endedAt, loopTime + 1.0, 0.02);
    scene.SetGamePaused(false);
    rt.GetApplication().SetFocused(true);
    EXPECT_FALSE(scene.GamePaused());
    // The game's wait had a second left; it gets that second, not less.
    Frames(59);
    // 59 frames are 0.983 s, just short of the wait; two more make 1.017 s.
    EXPECT_FALSE(game.ended);
    Frames(2);
    EXPECT_TRUE(game.ended);
    EXPECT_GT(game.steps, steps + 45);
    game.ended = ui.ended = false;
  }
}

TEST_F(GamePause, AGameThatNeverPausesKeepsGameTimeEqualToLoopTime) {
  // Uneven frames, every seventh one double length, so both clocks must add the same amounts to
  // stay exactly equal.
  for (int i = 0; i < 1000; ++i) scene.Tick(i % 7 ? 1.0f / 60 : 1.0f / 30);
  EXPECT_EQ(rt.GetTime().gameTime, rt.GetTime().time);
}

}  // namespace
