// SPDX-License-Identifier: MIT
// The watch screen plays a recorded game as it was played: at the same game
// times it shows the same state lines, and a seek shows that time's state.

#include "app/replay_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_steps.h"
#include "app/json_line.h"
#include "app/replay_format.h"
#include "app/state_line.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

struct Seen {
  uint32_t tick;      // ticks of the game before the line
  std::string state;  // the line without its time
};

std::string WithoutTime(const std::string& line) {
  nlohmann::json j = nlohmann::json::parse(line);
  j.erase("t");
  return j.dump();
}

std::string StateNow(app::GameSession& session) {
  app::JsonLine line;
  line.Num("t", 0);
  line.Str("ev", "state");
  app::AppendState(line, session.Runtime(), session.Scene());
  return WithoutTime(line.Done());
}

TEST(ReplayWatch, ShowsTheRecordedStatesAtTheirTimesAndASeekShowsThatTimesState) {
  TempFolder dir("replay-watch");
  {
    std::ofstream(dir.File("play.txt"))
        << "wait 0.5\nclick AcceptPolicyButton\nwait 0.5\nclick PlayButton\n"
           "hold left\nwait 1\nstate\nrelease left\nhold right\nwait 2.5\nstate\n"
           "release right\nwait 1.5\nstate\nhold left\nwait 3\nstate\n";
  }
  const std::string run = std::string(CONTRAIL_BINARY) + " --headless --seed 11 --data-dir " +
                          dir.File("data") + " --script " + dir.File("play.txt") + " --trace " +
                          dir.File("trace.jsonl");
  ASSERT_EQ(std::system(run.c_str()), 0);

  // The recorded states, by the ticks of the game before each.
  std::vector<Seen> seen;
  double start = -1;
  std::istringstream lines(TempFolder::Read(dir.File("trace.jsonl")));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["ev"] == "game") start = j["t"].get<double>();
    if (j["ev"] == "state" && start >= 0)
      seen.push_back(
          {static_cast<uint32_t>(std::lround((j["t"].get<double>() - start) * 60.0)), WithoutTime(line)});
  }
  ASSERT_EQ(seen.size(), 4u);

  const std::string bytes = TempFolder::Read(dir.File("data/replays/last.replay"));
  app::ParsedReplay replay;
  std::string error;
  ASSERT_TRUE(app::ParseReplay(bytes, replay, error)) << error;

  app::CommandLine cl = FreshSession::Headless(dir.File("watch"));
  cl.recordReplays = false;
  FreshSession session(cl);
  app::ReplayWatch watch(session, replay);
  ASSERT_TRUE(watch.Start(error)) << error;
  app::HeadlessFrontEnd headless;
  for (const Seen& s : seen) {
    while (watch.TicksDone() < s.tick) ASSERT_TRUE(app::RunFrame(session, headless, &watch));
    EXPECT_EQ(StateNow(session), s.state) << "at tick " << s.tick;
  }
  // Paused, time stands (and the screen, which may then idle, unless a note
  // counts down); at 2x, two recorded ticks a frame.
  EXPECT_FALSE(watch.Still());
  watch.Control({.togglePause = true});
  EXPECT_TRUE(watch.Still());
  watch.Note("LINK COPIED");
  EXPECT_FALSE(watch.Still());
  while (!watch.Still()) app::RunFrame(session, headless, &watch);
  const uint32_t at = watch.TicksDone();
  for (int i = 0; i < 10; ++i) app::RunFrame(session, headless, &watch);
  EXPECT_EQ(watch.TicksDone(), at);
  watch.Control({.togglePause = true, .faster = true});
  EXPECT_FALSE(watch.Still());
  app::RunFrame(session, headless, &watch);
  EXPECT_EQ(watch.TicksDone(), std::min(at + 2, watch.TicksInAll()));
  // Back to the second state's time, and on to the third's.
  watch.SeekTo(seen[1].tick);
  EXPECT_EQ(watch.TicksDone(), seen[1].tick);
  EXPECT_EQ(StateNow(session), seen[1].state);
  watch.SeekTo(seen[2].tick);
  EXPECT_EQ(StateNow(session), seen[2].state);
  // At the end, playing on, nothing moves any more.
  watch.SeekTo(watch.TicksInAll());
  app::RunFrame(session, headless, &watch);
  EXPECT_TRUE(watch.Still());
  watch.Control({.leave = true});
  EXPECT_FALSE(app::RunFrame(session, headless, &watch));
}

}  // namespace
}  // namespace contrail::test

namespace {

TEST(ReplayWatch, ALinksDataIsBase64UrlWithoutPadding) {
  // RFC 4648's own vectors, and the two digits base64url changes.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(contrail::app::Base64Url(bytes), text) << text;
}

TEST(ReplayWatch, SAControllersYAndATapOnTheBarShareAndOtherTapsDoWhatTheyDid) {
  using contrail::app::ReplayWatch;
  engine::InputFrame frame;
  frame.down[static_cast<size_t>(engine::Key::S)] = true;
  EXPECT_TRUE(ReplayWatch::ControlsFrom(frame, 540, 960).share);
  frame.down.fill(false);
  frame.rawButtonDown = "y";
  EXPECT_TRUE(ReplayWatch::ControlsFrom(frame, 540, 960).share) << "a controller's Y";
  // Y rebound to Back leaves without sharing on the way out.
  frame.down[static_cast<size_t>(engine::Key::Back)] = true;
  EXPECT_FALSE(ReplayWatch::ControlsFrom(frame, 540, 960).share);
  frame.down.fill(false);
  frame.rawButtonDown = "x";
  EXPECT_FALSE(ReplayWatch::ControlsFrom(frame, 540, 960).share);
  frame.rawButtonDown.clear();
  const auto tap = [&](float x, float y) {
    frame.touches = {engine::Touch{.fingerId = 1, .phase = engine::TouchPhase::Began, .position = {x, y}}};
    return ReplayWatch::ControlsFrom(frame, 540, 960);
  };
  EXPECT_TRUE(tap(270, 60).share);
  EXPECT_FALSE(tap(270, 60).togglePause);
  EXPECT_TRUE(tap(270, 480).togglePause);
  EXPECT_TRUE(tap(40, 480).back);
  EXPECT_TRUE(tap(270, 940).leave);
  EXPECT_FALSE(tap(270, 480).share);
}

}  // namespace
