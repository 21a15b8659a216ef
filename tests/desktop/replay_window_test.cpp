// SPDX-License-Identifier: MIT
// A game played in a real window (under Xvfb), paced by the clock and steered
// with real key presses, re-simulates headless to the result it recorded.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

int ExitStatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

TEST(ReplayWindow, AGameOfRealKeysInAWindowReSimulatesToItsResult) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  const TempFolder folder("replay-window");
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1},"float":{},"string":{}})";
  const std::string run = "xvfb-run -a -s '-screen 0 540x960x24' sh " + std::string(CONTRAIL_SOURCE_DIR) +
                          "/tests/desktop/drive_window.sh " + CONTRAIL_BINARY + " " + (dir / "data").string();
  const int driven = ExitStatusOf(std::system(run.c_str()));
  if (driven == 3) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(driven, 0) << TempFolder::Read(dir / "game.txt");
  const fs::path replay = dir / "data" / "replays" / "last.replay";
  ASSERT_TRUE(fs::exists(replay)) << TempFolder::Read(dir / "game.txt");

  const std::string check = std::string(CONTRAIL_BINARY) + " --headless --data-dir " +
                            (dir / "check").string() + " --replay " + replay.string() + " >" +
                            (dir / "check.txt").string() + " 2>&1";
  const int status = ExitStatusOf(std::system(check.c_str()));
  const std::string out = TempFolder::Read(dir / "check.txt");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(": same"), std::string::npos) << out;
  // The game lasted the few seconds it was steered, not a frame or two.
  EXPECT_EQ(out.find("survived 0."), std::string::npos) << out;
}

}  // namespace
}  // namespace contrail::test
