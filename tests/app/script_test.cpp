// SPDX-License-Identifier: MIT
#include "app/script.h"

#include <gtest/gtest.h>

#include "app/json_line.h"

namespace {

using contrail::app::CommandKind;
using contrail::app::ParseScript;
using contrail::app::ScriptError;

TEST(Script, ParsesEveryCommandAndSkipsCommentsAndBlanks) {
  const auto cmds = ParseScript(
      "# a comment\n"
      "\n"
      "wait 1.5   # trailing comment\n"
      "frames 3\n"
      "click PlayButton\n"
      "hold left\n"
      "release right\n"
      "joystick 0.5 -1\n"
      "touch began 2 10 20.5\n"
      "key back\n"
      "ads ready banner off\n"
      "ads next rewarded skipped\n"
      "state\n"
      "kill\n",
      "s.txt");
  // Twelve commands come from fourteen lines, since the comment and the blank yield none. The
  // assert stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(cmds.size(), 12u);
  EXPECT_EQ(cmds[0].kind, CommandKind::Wait);
  EXPECT_DOUBLE_EQ(cmds[0].number, 1.5);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_EQ(cmds[2].word, "PlayButton");
  EXPECT_FLOAT_EQ(cmds[5].y, -1.0f);
  EXPECT_EQ(cmds[6].finger, 2);
  EXPECT_FLOAT_EQ(cmds[6].y, 20.5f);
  EXPECT_EQ(cmds[8].word, "banner");
  // The on or off of "ads ready" lands in number, with off as 0, because word already holds the
  // placement.
  EXPECT_EQ(cmds[8].number, 0);
  EXPECT_EQ(cmds[9].word, "skipped");
  EXPECT_EQ(cmds[11].kind, CommandKind::Kill);
}

TEST(Script, ABadLineNamesTheFileTheLineAndTheFault) {
  const struct {
    const char* line;
    const char* fault;
  } cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"wait", "expected: wait SECONDS"},
      {"wait -1", "wait needs a number of seconds >= 0"},
      {"wait soon", "wait needs a number"},
      {"frames 2.5", "frames needs a whole number"},
      {"hold up", "hold needs left or right"},
      {"touch tap 0 1 1", "unknown touch phase 'tap'"},
      {"touch began x 1 1", "finger id"},
      {"key q", "unknown key 'q'"},
      {"ads ready popup on", "unknown placement 'popup'"},
      {"ads ready banner maybe", "on or off"},
      {"ads next interstitial finished", "expected: ads next rewarded"},
      {"ads next rewarded later", "unknown result 'later'"},
      {"click", "expected: click NAME"},
      {"state now", "expected: state"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(std::string("wait 0\n") + c.line + "\n", "play.txt");
      // Reached only when ParseScript returns without throwing; the failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Line(), 2) << c.line;
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this checks a
      // prefix.
      EXPECT_EQ(what.rfind("play.txt:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << what;
    }
  }
}

TEST(JsonLine, KeysInOrderWithoutSpacesAndEscapedTexts) {
  contrail::app::JsonLine line;
  line.Num("t", 1.0 / 3).Str("ev", "log").Str("text", "a \"b\"\n").Bool("on", true).Int("n", -4);
  // In the raw string, \n is a backslash and an n, the escaped form of the real newline passed in;
  // 1/3 is cut to three decimals.
  EXPECT_EQ(line.Done(), R"({"t":0.333,"ev":"log","text":"a \"b\"\n","on":true,"n":-4})");
  // Rounding -0.0001 to three decimals leaves zero, which must not keep its minus sign as
  // "-0.000".
  EXPECT_EQ(contrail::app::JsonLine::Number(-0.0001), "0.000");
}

}  // namespace
