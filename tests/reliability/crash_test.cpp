// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "reliability/program_run.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

/// One step of the session: a command, and the frames it runs.
struct Step {
  std::string command;
  int frames = 0;
};

/// Purchases in the menu, then a game flown in a zigzag that, with the seed
/// below, passes through coins.
std::vector<Step> CrashSteps() {
  std::vector<Step> s = {
      {"frames 5", 5},         {"click StoreButton", 0},
      {"click StoreCell1", 0}, {"frames 1", 1},
      {"click StoreCell2", 0}, {"frames 2", 2},
      {"click StoreCell3", 0}, {"click StoreCell1", 0},
      {"frames 1", 1},         {"click CloseStoreButton", 0},
      {"click PlayButton", 0},
  };
  for (int i = 0; i < 30; ++i) {
    s.push_back({"hold left", 0});
    s.push_back({"frames 15", 15});
    s.push_back({"release left", 0});
    s.push_back({"hold right", 0});
    s.push_back({"frames 15", 15});
    s.push_back({"release right", 0});
    s.push_back({"frames 30", 30});
  }
  return s;
}
constexpr const char* kSeed = "8";

/// The session's script, ended by `kill` once `killFrame` frames have run.
std::string ScriptKilledAt(const std::vector<Step>& steps, int killFrame) {
  std::string out;
  int frame = 0;
  for (const Step& step : steps) {
    if (frame + step.frames >= killFrame) {
      const int left = killFrame - frame;
      if (left > 0) out += "frames " + std::to_string(left) + "\n";
      return out + "kill\n";
    }
    out += step.command + "\n";
    frame += step.frames;
  }
  return out + "kill\n";
}

int TotalFrames(const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) n += s.frames;
  return n;
}

/// The skin key sold in each store cell, from the bundled designer data.
std::vector<std::string> SkinKeysByCell() {
  std::ifstream in(std::string(CONTRAIL_SOURCE_DIR) + "/assets/scene.json");
  const nlohmann::json data = nlohmann::json::parse(in);
  std::vector<std::string> keys;
  for (const auto& entry : data.at("BillingInfoData").at("BillingData")) keys.push_back(entry.at("SkinData"));
  return keys;
}

/// What the trace heard last: the announced balance and every purchase.
struct Heard {
  int lastBalance = -1;
  /// The balance once the last purchase was paid (or the first one heard).
  int balanceAtLastPurchase = -1;
  std::vector<int> balances;
  std::vector<int> purchased;
  int coinsGained = 0;
};

Heard ReadTrace(const std::string& path) {
  Heard heard;
  std::ifstream in(path);
  std::string line;
  bool payingFor = false;  // the next balance is the one after a purchase
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // The process may die in the middle of a line; a whole line is what counts.
    if (j.is_discarded() || j.value("ev", "") != "bus") continue;
    const std::string event = j.value("event", "");
    if (event == "CoinsCountChanged") {
      const int balance = j.at("payload").get<int>();
      if (heard.lastBalance >= 0 && balance > heard.lastBalance)
        heard.coinsGained += balance - heard.lastBalance;
      heard.lastBalance = balance;
      heard.balances.push_back(balance);
      if (heard.balanceAtLastPurchase < 0 || payingFor) heard.balanceAtLastPurchase = balance;
      payingFor = false;
    } else if (event == "ItemPurchased") {
      heard.purchased.push_back(j.at("payload").get<int>());
      payingFor = true;
    }
  }
  return heard;
}

// The process dies at many different frames of a session of purchases and coin
// pickups, as a crash would. Each time the preferences file must be whole,
// hold every purchase the game made (paid for: on disk before its frame
// ended), and a balance the game really had, no older than the last
// purchase (coins picked up since are saved in the background, so the
// newest may not have reached the disk yet).
TEST(CrashSafety, AKillAtAnyFrameLeavesWholePreferencesWithNothingSavedLost) {
  const std::vector<Step> steps = CrashSteps();
  const int total = TotalFrames(steps);
  const std::vector<std::string> skins = SkinKeysByCell();
  std::vector<int> killFrames = {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (int f = 20; f < total; f += total / 30) killFrames.push_back(f);
  // Right after each coin of this flight is picked up.
  for (int f : {574, 575, 730, 731}) killFrames.push_back(f);
  killFrames.push_back(total);

  FreshRuntime runtime;
  int purchasesSeen = 0;
  int coinsSeen = 0;

  for (int killFrame : killFrames) {
    SCOPED_TRACE("killed after frame " + std::to_string(killFrame));
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    // A returning player with coins to spend and consent given.
    TempFolder::Write(dir.File("data/prefs.json"),
                      R"({"int":{"Coin":100,"IsPolicySigned":1,"IsFirstLaunch":1},"float":{},"string":{}})");
    TempFolder::Write(dir.File("session.txt"), ScriptKilledAt(steps, killFrame));
    const ProgramResult r =
        RunProgram({"--headless", "--seed", kSeed, "--data-dir", dir.File("data"), "--script",
                    dir.File("session.txt"), "--trace", dir.File("trace.jsonl")},
                   dir.Path());
    ASSERT_EQ(r.signal, SIGKILL) << "exit " << r.exitCode << ": " << r.err;

    for (const auto& entry : fs::directory_iterator(dir.File("data")))
      EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();
    const int errorsBefore = runtime.GetLog().ErrorCount();
    engine::Preferences saved;
    saved.Open(dir.File("data/prefs.json"));
    ASSERT_EQ(runtime.GetLog().ErrorCount(), errorsBefore) << "the preferences file is not whole";
    ASSERT_TRUE(fs::exists(dir.File("data/prefs.json")));

    const Heard heard = ReadTrace(dir.File("trace.jsonl"));
    ASSERT_GE(heard.lastBalance, 0) << "the game never announced its balance";
    const int savedBalance = saved.GetInt("Coin", -1);
    EXPECT_NE(std::find(heard.balances.begin(), heard.balances.end(), savedBalance), heard.balances.end())
        << savedBalance << " is no balance the game had";
    EXPECT_LE(savedBalance, heard.lastBalance);
    // Coins only add after the last purchase, so an older balance is smaller.
    EXPECT_GE(savedBalance, heard.balanceAtLastPurchase);
    for (int cell : heard.purchased) {
      ASSERT_LT(static_cast<size_t>(cell), skins.size());
      EXPECT_EQ(saved.GetInt(skins[static_cast<size_t>(cell)]), 1)
          << skins[static_cast<size_t>(cell)] << " bought but not kept";
    }
    purchasesSeen = std::max(purchasesSeen, static_cast<int>(heard.purchased.size()));
    coinsSeen = std::max(coinsSeen, heard.coinsGained);
  }
  // The session really bought and collected something to lose.
  EXPECT_GE(purchasesSeen, 3);
  EXPECT_GT(coinsSeen, 0) << "the flight collected no coin; pick a zigzag or a seed that does";
}

}  // namespace
}  // namespace contrail::test
