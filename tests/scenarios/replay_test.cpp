// SPDX-License-Identifier: MIT
// Replays as the program makes and reads them: every game recorded comes out
// the same re-simulated; the data folder keeps the last game and the ten
// best; a replay that cannot be trusted is refused with its reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/replay_format.h"
#include "run_program.h"

namespace scenarios {
namespace {

namespace fs = std::filesystem;
using contrail::app::ParsedReplay;
using contrail::app::ParseReplay;

// Copies the text into unsigned bytes so that tests can index, flip and compare them without
// char's sign getting in the way.
std::vector<uint8_t> Bytes(const fs::path& p) {
  const std::string text = ReadFile(p);
  return {text.begin(), text.end()};
}

// Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is closed
// before Write returns and a program started next reads all of it.
void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The error code keeps a missing folder from throwing: the list comes back empty and the caller's
// count assertion reports it. Directory order is unspecified, hence the sort; the folder test
// takes files[0] as a best replay, which holds only while those names sort before last.replay.
std::vector<fs::path> Replays(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / "data" / "replays", ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

/// Re-simulates `file` and expects it to come out as recorded.
void ExpectSame(const fs::path& file, const std::string& name) {
  // The replay runs in a folder of its own. FreshDir empties what it names, so the "replay-check-"
  // prefix must never match the folder that holds `file`.
  const scenarios::Run r = RunGame(FreshDir("replay-check-" + name), "--replay " + file.string());
  EXPECT_EQ(r.status, 0) << file << ": " << r.out << r.err;
  // Anchored at both ends, so the verdict must be the only output. The figures may be anything of
  // the right shape; "same" is what carries the comparison.
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(^replay: survived \d+\.\d\d s, coins \d+, state [0-9a-f]{16}: same\n$)")))
      << r.out;
}

TEST(Replay, EveryAutopilotGameComesOutTheSameReSimulated) {
  for (const char* seed : {"1", "7", "42"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    const fs::path dir = FreshDir(std::string("replay-autopilot-") + seed);
    const scenarios::Run r = RunGame(dir, std::string("--seed ") + seed + " --autopilot --games 5");
    ASSERT_EQ(r.status, 0) << r.err;
    // Each game is in last.replay once: keep every one as it ends.
    const std::vector<fs::path> files = Replays(dir);
    ASSERT_GE(files.size(), 2u);
    // Numbers the check folders so that each replay of a seed leaves its own trace behind.
    int n = 0;
    for (const fs::path& f : files) ExpectSame(f, std::string(seed) + "-" + std::to_string(n++));
  }
}

TEST(Replay, TheScenarioScriptsGamesComeOutTheSameReSimulated) {
  const fs::path scripts = fs::path(CONTRAIL_SOURCE_DIR) / "tests" / "web" / "scripts";
  struct Case {
    const char* name;
    const char* script;
    // The full-screen adverts' length; a continue inside the game then waits
    // out the video a player sees, as in a window.
    const char* advertSeconds;
  };
  const Case cases[] = {
      {"first_flight", "first_flight", nullptr}, {"continue", "continue", nullptr},
      {"joystick", "joystick", nullptr},         {"touches", "touches", nullptr},
      {"continue-3s-advert", "continue", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir(std::string("replay-script-") + c.name);
    // The program inherits this through std::system, so it must be set before RunGame. A null
    // length leaves the variable unset.
    if (c.advertSeconds) setenv("CONTRAIL_TEST_ADVERT_SECONDS", c.advertSeconds, 1);
    const scenarios::Run r = RunGame(dir, "--seed 3", ReadFile(scripts / (std::string(c.script) + ".txt")));
    // Cleared before the assertion below, which would return from the test and leave the variable
    // set for later ones. ExpectSame also runs without it, so the re-simulation can only take the
    // advert's length from the replay.
    unsetenv("CONTRAIL_TEST_ADVERT_SECONDS");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path file = dir / "data" / "replays" / "last.replay";
    ASSERT_TRUE(fs::exists(file));
    ParsedReplay parsed;
    std::string error;
    ASSERT_TRUE(ParseReplay(ReadFile(file), parsed, error)) << error;
    EXPECT_EQ(parsed.Header().adVideoSeconds, c.advertSeconds ? std::stof(c.advertSeconds) : 0.0f);
    if (c.advertSeconds) {
      // The continue's video held the game that long before play went on.
      const int shown =
          Find(r, [](const nlohmann::json& j) { return j["ev"] == "ad" && j["action"] == "show"; });
      ASSERT_GE(shown, 0);
      // Searching from `shown` skips any advert closed earlier. The 2.99 below leaves a hundredth
      // of a second of slack on the three seconds.
      const int closed = Find(r, Bus("OnAdClosed"), shown);
      ASSERT_GE(closed, 0);
      EXPECT_GE(r.trace[closed]["t"].get<double>() - r.trace[shown]["t"].get<double>(), 2.99);
    }
    ExpectSame(file, c.name);
  }
}

TEST(Replay, TheFolderKeepsTheLastGameAndTheTenBestAndSetsAsideADamagedOne) {
  const fs::path dir = FreshDir("replay-folder");
  // Fourteen games are more than the eleven files allowed, so the program has to drop some.
  ASSERT_EQ(RunGame(dir, "--seed 5 --autopilot --games 14").status, 0);
  std::vector<fs::path> files = Replays(dir);
  ASSERT_EQ(files.size(), 11u);  // last.replay and ten best
  EXPECT_TRUE(fs::exists(dir / "data" / "replays" / "last.replay"));
  for (const fs::path& f : files) {
    ParsedReplay p;
    std::string error;
    const std::vector<uint8_t> b = Bytes(f);
    EXPECT_TRUE(ParseReplay(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), p, error))
        << f << ": " << error;
  }
  // A damaged best replay is kept aside at the next start, the rest stay.
  std::vector<uint8_t> bad = Bytes(files[0]);
  // XOR with a nonzero value always changes the byte, whatever it was.
  bad[bad.size() / 2] ^= 0x5A;
  Write(files[0], bad);
  // Starts in the same folder, without FreshDir, which would delete the replays under test.
  const scenarios::Run again = RunGame(dir, "--max-seconds 0.1");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("cannot be read"), std::string::npos) << again.err;
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_TRUE(fs::exists(files[0].string() + ".damaged-1"));
}

TEST(Replay, ARefusedReplayIsNamedWithItsReasonAndExitStatus) {
  const fs::path dir = FreshDir("replay-refused");
  ASSERT_EQ(
      RunGame(dir, "--seed 2", "wait 0.5\nclick AcceptPolicyButton\nwait 0.5\nclick PlayButton\nwait 6\n")
          .status,
      0);
  const std::vector<uint8_t> good = Bytes(dir / "data" / "replays" / "last.replay");
  // Guards the fixed offsets below, which count from both ends of the file.
  ASSERT_GT(good.size(), 80u);
  // The game version's text follows the magic and the format's version.
  const size_t versionAt = 11;
  // One byte holds the length of the version text. With a five-character version, afterVersion is
  // 16, ticksAt 49 and coinsAt 57. A change to the header's layout must be carried into these
  // sums.
  const size_t versionLength = good[10];
  const size_t afterVersion = versionAt + versionLength;
  const size_t ticksAt = afterVersion + 8 + 8 + 1 + 16;
  const size_t coinsAt = ticksAt + 4 + 4;
  // Works on a copy, so `good` stays intact for the other cases. Without resealing, an edited
  // replay would stop at the checksum and never reach the check its case names.
  auto edited = [&](auto edit) {
    std::vector<uint8_t> b = good;
    edit(b);
    contrail::app::ResealReplay(b);
    return b;
  };
  const fs::path scene = dir / "other-scene.json";
  {
    std::string text = ReadFile(fs::path(CONTRAIL_SOURCE_DIR) / "assets" / "scene.json");
    // The search text is 21 characters long, the count replaced below. If the scene's value
    // changes, the assertion fails here instead of the case running with unchanged data.
    const size_t at = text.find("\"SoundsThreshold\": 20");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 21, "\"SoundsThreshold\": 21");
    std::ofstream(scene) << text;
  }
  // Status 2 means the replay was refused, 3 that it was played and came out differently. The
  // length case sets the top byte of a four-byte count stored low byte first, making it at least
  // 2130706432.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"as recorded", good, "", 0, ""},
      {"damaged",
       [&] {
         auto b = good;
         // Left unsealed on purpose, so that the checksum is what fails.
         b[b.size() - 20] ^= 1;
         return b;
       }(),
       "", 2, "checksum does not match"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "", 2, "cut short"},
      {"oversized", std::vector<uint8_t>(1024 * 1024 + 1, 'C'), "", 2, "over the limit of 1048576"},
      {"not a replay", std::vector<uint8_t>{'{', '}', '\n'}, "", 2, "not a replay"},
      {"another format version", edited([](auto& b) { b[8] = 2; }), "", 2,
       "format is version 2; this game reads version 1"},
      {"another game version", edited([&](auto& b) { b[versionAt] = '9'; }), "", 2, "; this is contrail "},
      {"other designer data", good, "--scene " + scene.string(), 2, "with designer data"},
      {"a length over the longest game", edited([&](auto& b) { b[ticksAt + 3] = 0x7F; }), "", 2,
       "over the longest game"},
      {"a hostile event", edited([&](auto& b) { b[b.size() - 9] = 0xEE; }), "", 2, "unknown event kind"},
      {"another result", edited([&](auto& b) { b[coinsAt] ^= 7; }), "", 3, "differs at frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in `dir`, since the run's own folder is emptied for every case.
    const fs::path file = dir / "case.replay";
    Write(file, c.bytes);
    const scenarios::Run r = RunGame(FreshDir("replay-case"), "--replay " + file.string() + " " + c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // A refusal goes to standard error, naming the file, and prints no result. Both other outcomes
    // are reported on standard output.
    if (c.status == 2) {
      EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
    } else {
      // The "as recorded" case has an empty message, which any output would contain, so ": same"
      // is looked for instead.
      EXPECT_NE(r.out.find(c.status == 0 ? ": same" : c.message), std::string::npos) << r.out;
    }
  }
  const scenarios::Run missing =
      RunGame(FreshDir("replay-missing"), "--replay " + (dir / "none.replay").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
  const scenarios::Run withScript = RunGame(FreshDir("replay-script"), "--replay x.replay --autopilot");
  EXPECT_EQ(withScript.status, 2);
}

}  // namespace
}  // namespace scenarios
