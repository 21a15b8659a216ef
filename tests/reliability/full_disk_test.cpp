// SPDX-License-Identifier: MIT
// A disk that fills while the game runs: nothing is dropped in silence. The
// run ends saying what is not saved and why, with exit status 1, and the
// files from before are left whole.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/preferences.h"
#include "reliability/program_run.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

/// While alive, runs of the game see their data folder's disk full (the
/// preload library of full_disk_shim.c), as long as `flag` exists.
class FullDiskRuns {
 public:
  FullDiskRuns(const std::string& dataDir, const std::string& flag) {
    Set("LD_PRELOAD", CONTRAIL_FULL_DISK_SHIM);
    Set("CONTRAIL_FULL_DISK_DIR", dataDir);
    Set("CONTRAIL_FULL_DISK_FLAG", flag);
    // The sanitizers' runtime would refuse a library loaded before it.
    const char* asan = getenv("ASAN_OPTIONS");
    Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
  }
  ~FullDiskRuns() {
    for (const auto& [name, value] : saved_) {
      if (value.has_value())
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  FullDiskRuns(const FullDiskRuns&) = delete;
  FullDiskRuns& operator=(const FullDiskRuns&) = delete;

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(FullDisk, ARunThatCannotSaveSaysWhatAndWhyAndExitsOne) {
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "full from the first start" : "full on a returning player's run");
    TempFolder dir;
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    const std::string prefs =
        R"({"int":{"Coin":100,"IsFirstLaunch":1,"IsPolicySigned":1},"float":{},"string":{}})";
    TempFolder::Write(dir.File("data/prefs.json"), prefs);
    const std::vector<std::string> args = {"--headless", "--autopilot", "--games", "2", "--data-dir", data};
    if (!firstRun) {
      ASSERT_EQ(RunProgram(args, dir.Path()).exitCode, 0);
    }
    const std::string before = TempFolder::Read(dir.File("data/prefs.json"));

    TempFolder::Write(dir.File("full"), "");
    FullDiskRuns full(data, dir.File("full"));
    const ProgramResult r = RunProgram(args, dir.Path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The last word: what is lost and why.
    const size_t last = r.err.rfind('\n', r.err.size() - 2);
    const std::string verdict = r.err.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(verdict.rfind("contrail: " + data + ": not saved: ", 0), 0u) << r.err;
    EXPECT_NE(verdict.find("the coin balance and settings (prefs.json)"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find(" scores"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("(game_services.db): the disk is full\n"), std::string::npos) << verdict;
    // What was on the disk before is whole.
    EXPECT_EQ(TempFolder::Read(dir.File("data/prefs.json")), before);
  }
}

}  // namespace
}  // namespace contrail::test
