/*
 * Exercises sdk::AnalyticsLog from both of its outputs: the file of JSON lines and the onEvent
 * listeners. The fixture puts the component in a scene and records what a listener hears; tests
 * that look at the file set a path, log events, call Flush and then read the text back. Flush
 * comes before the read so that events still held in memory are counted too.
 */
#include "sdk/analytics_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/scene_fixture.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

class AnalyticsLogTest : public SceneFixture {
 protected:
  AnalyticsLogTest() {
    log = &Make("Analytics").AddComponent<sdk::AnalyticsLog>();
    log->onEvent.Add(
        engine::Delegate<const std::string&, const std::string&, long long>::From<&AnalyticsLogTest::Heard>(
            this));
  }
  void Heard(const std::string& name, const std::string& param, long long value) {
    heard.push_back(name + " " + param + " " + std::to_string(value));
  }
  // Flushes, then parses the file line by line. A final newline adds no empty entry, and a line
  // that is not valid JSON makes parse throw, which fails the calling test.
  std::vector<nlohmann::json> Lines(const std::string& path) {
    log->Flush();
    std::vector<nlohmann::json> out;
    std::istringstream in(TempFolder::Read(path));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  TempFolder folder;
  sdk::AnalyticsLog* log = nullptr;
  std::vector<std::string> heard;
};

TEST_F(AnalyticsLogTest, EachEventIsAppendedAsOneJsonLine) {
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  // The file already holds a line, so a log that truncated on opening would lose "Earlier" and
  // give two lines instead of three.
  TempFolder::Write(path, "{\"name\":\"Earlier\",\"params\":{},\"time\":1}\n");
  log->SetPath(path);
  log->LogEvent("CoinsCountChanged", {{"coins_collected", 42}});
  // -9000000000 does not fit in 32 bits, so a value narrowed to int on its way to the file would
  // come back changed.
  log->LogEvent("Big", {{"a", -9000000000LL}, {"b", 1}});

  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "Earlier");
  EXPECT_EQ(lines[1]["name"], "CoinsCountChanged");
  EXPECT_EQ(lines[1]["params"]["coins_collected"], 42);
  EXPECT_TRUE(lines[1]["time"].is_number());
  EXPECT_EQ(lines[2]["params"]["a"].get<int64_t>(), -9000000000LL);
  EXPECT_EQ(Runtime().GetLog().ErrorCount(), 0);
}

TEST_F(AnalyticsLogTest, ListenersHearOncePerParameterOrOnceWithout) {
  log->LogEvent("Two", {{"a", 1}, {"b", -2}});
  log->LogEvent("None", {});
  // Heard joins name, parameter and value with single spaces. An event without parameters arrives
  // with an empty parameter name and 0, hence the two spaces in "None  0".
  const std::vector<std::string> expected{"Two a 1", "Two b -2", "None  0"};
  EXPECT_EQ(heard, expected);
}

TEST_F(AnalyticsLogTest, AnUnwritableFileIsLoggedOnceAndThePlayGoesOn) {
  TempFolder::Write(folder.File("blocker"), "x");
  // The parent of this path is a plain file, so the log file cannot be created there.
  log->SetPath(folder.File("blocker") + "/" + sdk::AnalyticsLog::kFileName);
  log->LogEvent("A", {{"p", 1}});
  log->LogEvent("B", {{"p", 2}});
  EXPECT_EQ(Runtime().GetLog().ErrorCount(), 1);
  EXPECT_EQ(heard.size(), 2u);
}

// Lines are written without the JSON library when the names are plain; the
// text must be the library's, whichever way it was made.
TEST_F(AnalyticsLogTest, EveryLineIsTheTextOfItsJsonObject) {
  struct Case {
    std::string name;
    std::vector<sdk::AnalyticsParameter> parameters;
  };
  // nlohmann::json sorts object keys by default, so b, a, c checks the key order, and the repeated
  // p checks which text a duplicate name gives. The others cover quotes, backslashes, control
  // characters and bytes that are not valid UTF-8.
  const std::vector<Case> cases = {
      {"CoinsCountChanged", {{"coins_collected", 42}}},
      {"None", {}},
      {"Many", {{"b", -9000000000LL}, {"a", 0}, {"c", 7}}},
      {"quote\" back\\slash", {{"p\"\\", 1}}},
      {"control\x01 and tab\t", {{"p", 1}}},
      {"caf\xc3\xa9 and a stray \xff byte", {{"\x7f", 2}}},
      {"Repeated", {{"p", 1}, {"q", 2}, {"p", 3}}},
  };
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  log->SetPath(path);
  for (const Case& c : cases) log->LogEvent(c.name, c.parameters);

  log->Flush();
  std::istringstream in(TempFolder::Read(path));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written;
    ASSERT_TRUE(std::getline(in, written));
    // The time comes from the clock, so it is taken from the written line and passed to Line to
    // build the matching text.
    const double time = nlohmann::json::parse(written)["time"].get<double>();
    const std::string expected = sdk::AnalyticsLog::Line(c.name, c.parameters, time);
    // The time's digits may be another shortest spelling of the same number.
    const auto head = [](const std::string& line) { return line.substr(0, line.rfind(",\"time\":")); };
    // The part before the time must match byte for byte; the parsed comparison below then covers
    // the time by value.
    EXPECT_EQ(head(written), head(expected));
    EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(expected));
  }
}

TEST_F(AnalyticsLogTest, NamesAreEscapedSoTheLineStaysReadable) {
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  log->SetPath(path);
  log->LogEvent("quote\" and\nnewline", {{"p\"", 1}});
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "quote\" and\nnewline");
}

}  // namespace
}  // namespace contrail::test
