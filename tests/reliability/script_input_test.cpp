// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/script.h"
#include "reliability/program_run.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

// A script is checked whole before the game starts, so a bad line anywhere
// stops the run at once with the file, the line and the fault, and exit 2.
TEST(ScriptInput, ABadLineStopsTheRunBeforeItStartsAndNamesFileAndLine) {
  const struct {
    const char* name;
    std::string text;
    int line;
    const char* fault;
  } cases[] = {
      {"unknown", "wait 1\nfly away\n", 2, "unknown command 'fly'"},
      {"late", "frames 10\n\n# fine so far\nclick PlayButton\nwait\n", 5, "expected: wait SECONDS"},
      {"crlf", "frames 1\r\nwait x\r\n", 2, "wait needs a number"},
      {"huge coordinate", std::string("joystick 1") + std::string(300, '0') + " 0\n", 1,
       "joystick needs two numbers"},
      {"huge touch", std::string("touch began 0 5 -1") + std::string(300, '0') + "\n", 1,
       "touch needs X and Y"},
      {"binary", std::string("frames 1\n\x01\xff\xfe\x00kill\n", 15), 2, "unknown command"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = dir.File("bad.txt");
    TempFolder::Write(script, c.text);
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), "--script", script}, dir.Path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(script + ":" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
    // Nothing ran, so nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/prefs.json")));
  }
}

TEST(ScriptInput, AScriptOnStandardInputIsNamedAsSuch) {
  TempFolder dir;
  const ProgramResult r = RunProgram({"--headless", "--data-dir", dir.File("data"), "--script", "-"},
                                     dir.Path(), "frames 1\nhold up\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("<stdin>:2: "), std::string::npos) << r.err;
}

TEST(ScriptInput, AMissingOrUnreadableScriptIsAClearError) {
  TempFolder dir;
  for (const std::string& path : {dir.File("none.txt"), dir.Path().string()}) {
    SCOPED_TRACE(path);
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), "--script", path}, dir.Path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
}

// Coordinates reach the steering as floats: one that does not fit a float
// would steer with infinities, so the parser refuses it.
TEST(ScriptInput, CoordinatesMustFitAFloat) {
  const std::string big = "3" + std::string(39, '0');  // 3e39, past the largest float
  EXPECT_THROW(app::ParseScript("joystick " + big + " 0\n", "s"), app::ScriptError);
  EXPECT_THROW(app::ParseScript("touch moved 1 0 -" + big + "\n", "s"), app::ScriptError);
  const auto ok = app::ParseScript("joystick 340000000000000000000000000000000000000 -0.5\n", "s");
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_TRUE(std::isfinite(ok[0].x));
  EXPECT_FLOAT_EQ(ok[0].y, -0.5f);
}

}  // namespace
}  // namespace contrail::test

namespace contrail::test {
namespace {

/// True when `text` holds no control character but the line's end and no
/// byte outside UTF-8: what a terminal may be given raw.
bool Printable(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  }
  return std::string(text).find('\xff') == std::string::npos && text.find('\xfe') == std::string::npos &&
         text.find("\xc3(") == std::string::npos;
}

// A word of any bytes reaches an error message by number, never raw (a NUL
// cut the message short, and a terminal acts on control characters); text
// that is UTF-8 shows as it is.
TEST(ScriptInput, BytesOfAWordAreNeverEchoedRaw) {
  const struct {
    const char* name;
    std::string line;
    const char* shown;
  } cases[] = {
      {"NUL in a command", std::string("fl\0y\n", 5), "'fl\\x00y'"},
      {"invalid bytes", "hold \xff\xfe\n", "'\\xff\\xfe'"},
      {"a truncated character", "key \xc3(\n", "'\\xc3('"},
      {"an escape sequence", "focus \x1b[2J\n", "'\\x1b[2J'"},
      {"a placement with DEL", "ads ready x\x7f on\n", "'x\\x7f'"},
      {"UTF-8", "click \xc3\xa9t\xc3\xa9\x01\n", "'\xc3\xa9t\xc3\xa9\\x01'"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    try {
      const auto commands = app::ParseScript(c.line, "s");
      // A click is judged when it runs: through the program.
      ASSERT_EQ(commands.size(), 1u);
      const ProgramResult r =
          RunProgram({"--headless", "--data-dir", dir.File("data"), "--script", "-"}, dir.Path(), c.line);
      EXPECT_EQ(r.exitCode, 2);
      message = r.err;
    } catch (const app::ScriptError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.shown), std::string::npos) << message;
    EXPECT_TRUE(Printable(message)) << message;
  }
}

// Option values reach their messages the same way.
TEST(ScriptInput, BytesOfAnOptionValueAreNeverEchoedRaw) {
  TempFolder dir;
  for (const std::string& value : {std::string("1\x1b[2J"), std::string("\xff\xfe"), std::string("3\x01")}) {
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), "--games", value}, dir.Path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Printable(r.err)) << r.err;
    const ProgramResult unknown = RunProgram({"--headless", value}, dir.Path());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Printable(unknown.err)) << unknown.err;
  }
}

}  // namespace
}  // namespace contrail::test

namespace contrail::test {
namespace {

// Both areas held at once, in every order: the side pressed last steers,
// and the game's replay, which records the side each step steers to,
// re-simulates to the same result.
TEST(ScriptInput, OverlappingHoldsSteerByTheLastPressAndReplayTheSame) {
  TempFolder dir;
  const std::string script =
      "wait 0.5\nclick AcceptPolicyButton\nframes 2\nclick PlayButton\n"
      "hold left\nwait 0.4\nhold right\nwait 0.4\nhold left\nhold left\nwait 0.3\nrelease left\nwait 0.3\n"
      "hold left\nwait 0.2\nrelease right\nwait 0.2\nrelease left\nwait 0.2\n"
      "key pause\nframes 2\nclick QuitToMenuButton\nframes 2\n";
  const ProgramResult played =
      RunProgram({"--headless", "--data-dir", dir.File("data"), "--script", "-"}, dir.Path(), script);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const ProgramResult replayed = RunProgram(
      {"--headless", "--data-dir", dir.File("check"), "--replay", dir.File("data/replays/last.replay")},
      dir.Path());
  EXPECT_EQ(replayed.exitCode, 0) << replayed.out << replayed.err;
  EXPECT_NE(replayed.out.find(": same"), std::string::npos) << replayed.out;
}

}  // namespace
}  // namespace contrail::test
