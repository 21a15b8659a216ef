// SPDX-License-Identifier: MIT
#include "sdk/analytics_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/preferences.h"
#include "support/full_disk.h"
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

// A crash or a full disk can cut the last line short; the next line would
// join it, so the log cuts it off when it opens.
TEST_F(AnalyticsLogTest, ATornLastLineIsCutOffWhenTheLogOpens) {
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  TempFolder::Write(path, "{\"name\":\"Earlier\",\"params\":{},\"time\":1}\n{\"name\":\"Coi");
  log->SetPath(path);
  log->LogEvent("CoinsCountChanged", {{"coins_collected", 1}});
  const auto lines = Lines(path);  // every line parses
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "Earlier");
  EXPECT_EQ(lines[1]["name"], "CoinsCountChanged");
}

// The log keeps to its size: a full file moves aside whole (one older file
// is kept) and the lines go to a new one.
TEST_F(AnalyticsLogTest, AFullFileIsMovedAsideAndANewOneStarted) {
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  const std::string line = "{\"name\":\"Old\",\"params\":{},\"time\":1}\n";
  std::string old;
  while (old.size() + line.size() <= sdk::AnalyticsLog::kMaxFileBytes) old += line;
  TempFolder::Write(path, old);
  TempFolder::Write(path + ".1", "older still\n");
  log->SetPath(path);
  log->LogEvent("New", {{"p", 1}});
  log->LogEvent("New", {{"p", 2}});
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["params"]["p"], 2);
  EXPECT_EQ(TempFolder::Read(path + ".1"), old);
  EXPECT_EQ(Runtime().GetLog().ErrorCount(), 0);
}

// The saves come first: when one finds the disk full, the log's older file
// goes, then its lines, before the save is tried again; lines that cannot
// be written are left out whole, never torn.
TEST_F(AnalyticsLogTest, TheLogGivesItsRoomToASaveOnAFullDisk) {
  const std::string path = folder.File(sdk::AnalyticsLog::kFileName);
  TempFolder::Write(path + ".1", "older\n");
  log->SetPath(path);
  log->LogEvent("Before", {{"p", 1}});
  log->Flush();
  engine::Preferences prefs;
  prefs.SetWriter(&Runtime().GetDiskWriter());
  prefs.Open(folder.File("prefs.json"));
  {
    FullDisk full(16);
    log->LogEvent("During", {{"p", 2}});
    prefs.SetInt("Coin", 5);
    EXPECT_FALSE(prefs.Save());
    log->Flush();
    EXPECT_FALSE(std::filesystem::exists(path + ".1"));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  log->LogEvent("After", {{"p", 3}});
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "After");
  EXPECT_TRUE(prefs.Save());
  log->SetPath("");
  EXPECT_GE(Runtime().GetLog().ErrorCount(), 2);  // the failed save, the log's lines given up
}

}  // namespace
}  // namespace contrail::test
