// SPDX-License-Identifier: MIT
#include "app/frame_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/interface_cues.h"
#include "engine/runtime.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

/// A front end and a driver that write down each step they are asked for,
/// with the game-loop time and the interface cues each step sees.
struct Recorder final : app::FrontEnd, app::FrameDriver {
  explicit Recorder(app::GameSession& s) : session(s) {}

  // The step name, game time and cue count are appended together, so one index reads the same step
  // in all three vectors: entry 3 of `times` is the time seen by entry 3 of `steps`.
  void Note(const std::string& step) {
    steps.push_back(step);
    times.push_back(session.Time());
    cues.push_back(session.Runtime().GetInterfaceCues().Events().size());
  }
  // The step is noted before the quit is asked for, so a frame that ends here still leaves
  // "events" in the record.
  void TakeEvents() override {
    Note("events");
    if (quitInEvents) session.Runtime().GetApplication().Quit();
  }
  bool QuitAsked() const override { return platformQuit; }
  float BeginFrame() override {
    Note("frame time");
    return 0.05f;
  }
  void ApplyScreenSize(engine::Runtime&) override { Note("screen size"); }
  // Runs ahead of each tick and pushes one cue, so the cue count tells how many ticks were driven.
  // Returning false ends the frame before that tick, with the game time unchanged.
  bool BeforeTick() override {
    Note("drive");
    // A click made before the tick, as a script's is.
    session.Runtime().GetInterfaceCues().Push(engine::InterfaceCue::Press, nullptr);
    return drives;
  }
  void PlaySounds(engine::Runtime&) override { Note("sounds"); }
  void Render(engine::Runtime&) override { Note("render"); }
  void TakeScreenshots(engine::Runtime&) override { Note("screenshots"); }
  void Swap() override { Note("swap"); }

  // Held by reference: the session must be declared before its recorder and outlive it.
  app::GameSession& session;
  bool drives = true;
  bool quitInEvents = false;
  bool platformQuit = false;
  std::vector<std::string> steps;
  std::vector<double> times;
  std::vector<size_t> cues;
};

TEST(FrameSteps, EveryFrontEndsStepsRunInTheOrderOfTheFrame) {
  TempFolder dir;
  FreshSession session(dir.File("data"));
  Recorder r(session);
  // The recorder is passed twice, as front end and as driver, so both sets of calls land in one
  // ordered list.
  ASSERT_TRUE(app::RunFrame(session, r, &r));
  // A frame of 0.05 s is three ticks of 1/60 s, each driven first.
  EXPECT_EQ(r.steps, (std::vector<std::string>{"events", "frame time", "screen size", "drive", "drive",
                                               "drive", "sounds", "render", "screenshots", "swap"}));
  // Entries 3 to 5 are the drives and 6 is the sounds step. The first drive sees time 0, the
  // second sees one tick gone by, and the sounds see all three, 3 × 1/60 = 0.05 s.
  EXPECT_DOUBLE_EQ(r.times[3], 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(r.times[4]), app::kHeadlessFrame);
  EXPECT_NEAR(r.times[6], 0.05, 1e-6);
  // The drives' clicks are heard and drawn, then cleared before the picture is shown.
  EXPECT_EQ(r.cues[6], 3u);
  EXPECT_EQ(r.cues[7], 3u);
  EXPECT_EQ(r.cues[9], 0u);
}

TEST(FrameSteps, FrameTimesBecomeTicksOfOneSixtiethEvenedOutFrameToFrame) {
  const float step = app::kHeadlessFrame;
  const struct {
    const char* name;
    std::vector<float> frames;
    std::vector<int> ticks;
  } cases[] = {
      {"the headless frame", {step, step, step}, {1, 1, 1}},
      {"a screen twice as fast", {step / 2, step / 2, step / 2, step / 2}, {1, 0, 1, 0}},
      {"a jittery 60 Hz clock", {step * 1.1f, step * 0.9f, step * 1.2f, step * 0.8f}, {1, 1, 1, 1}},
      {"a slow frame", {step * 3}, {3}},
      {"a stall beyond twenty ticks", {1.0f, step}, {20, 1}},
      {"no time (an idle window)", {0.0f, 0.0f}, {1, 1}},
  };
  // The stepper carries time from one call to the next, so each case gets a fresh one. Two half
  // steps give 1 tick and then 0, not 1 each; the jittery frames add up to four steps and give
  // four ticks. The one-second stall is worth 60 ticks but gives 20, and the next frame gives 1,
  // so the excess is dropped rather than caught up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::FixedSteps steps;
    std::vector<int> got;
    for (float f : c.frames) got.push_back(steps.Take(f).count);
    EXPECT_EQ(got, c.ticks);
  }
  // An idle frame still counts one tick, but of zero length, and the frame after it gets a full
  // step.
  app::FixedSteps idle;
  EXPECT_EQ(idle.Take(0.0f).seconds, 0.0f);
  EXPECT_EQ(idle.Take(step).seconds, step);
}

TEST(FrameSteps, AFrameEndsWhereTheGameStopsOrTheDriverIsDone) {
  const struct {
    const char* name;
    bool drives, quitInEvents, platformQuit;
    std::vector<std::string> steps;
  } cases[] = {
      {"the script is over", false, false, false, {"events", "frame time", "screen size", "drive"}},
      {"the game quit", true, true, false, {"events"}},
      {"the platform asked to end", true, false, true, {"events"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    FreshSession session(dir.File("data"));
    Recorder r(session);
    r.drives = c.drives;
    r.quitInEvents = c.quitInEvents;
    r.platformQuit = c.platformQuit;
    EXPECT_FALSE(app::RunFrame(session, r, &r));
    EXPECT_EQ(r.steps, c.steps);
    EXPECT_DOUBLE_EQ(session.Time(), 0.0) << "no tick";
  }
}

TEST(FrameSteps, TheLastFrameOfARunWithATimeLimitIsShownAndEndsTheLoop) {
  TempFolder dir;
  app::CommandLine cl = FreshSession::Headless(dir.File("data"));
  cl.maxSeconds = 0.1;
  {
    // The block ends this session before the next one is made from the same command line, and so
    // on the same data folder. Two frames of 0.05 s reach the limit: the second returns false, yet
    // has gone through to the swap.
    FreshSession session(cl);
    Recorder r(session);
    EXPECT_TRUE(app::RunFrame(session, r, &r));
    EXPECT_FALSE(app::RunFrame(session, r, &r));
    EXPECT_EQ(r.steps.back(), "swap");
  }
  // Headless, the frames are the fixed 1/60 s: six of them make 0.1 s.
  FreshSession session(cl);
  app::HeadlessFrontEnd headless;
  // Starts at 1 because the call that returns false runs a frame the loop body doesn't count: five
  // true results and the final false make six. The bound of 100 stops the loop if the time limit
  // never ends it.
  int frames = 1;
  while (app::RunFrame(session, headless) && frames < 100) ++frames;
  EXPECT_EQ(frames, 6);
  EXPECT_NEAR(session.Time(), 0.1, 1e-6);
}

}  // namespace
}  // namespace contrail::test
