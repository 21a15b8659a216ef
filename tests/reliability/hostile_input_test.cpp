// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "core/event_channel.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "reliability/program_run.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

/// Plays one game with the autopilot.
void PlayAGame(app::GameSession& session) {
  app::Autopilot pilot(session, 1);
  for (int frame = 0; frame < 60 * 600 && !pilot.Done(); ++frame) pilot.Step();
  EXPECT_TRUE(pilot.Done()) << "the game did not end";
}

struct DamagedPrefs {
  const char* name;
  std::string bytes;
};

// A preferences file that cannot be used is kept aside whole, the error is
// logged, and the game starts from empty preferences, plays, and saves a new
// file beside the kept one.
TEST(HostileInput, DamagedPreferencesAreKeptAsideAndTheGamePlaysFromEmpty) {
  const DamagedPrefs cases[] = {
      {"truncated", R"({"int":{"Coin":120,"IsPolicySigned":1},"float":{"Musi)"},
      {"wrong types", R"({"int":{"Coin":"120"},"float":{"Volume":true},"string":{"Skin":3}})"},
      {"wrong shape", R"([{"int":{"Coin":120}}])"},
      {"random bytes", RandomBytes(4096, 3)},
      {"very large", RandomBytes(32 << 20, 4)},
      {"only zeros", std::string(10000, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    TempFolder::Write(dir.File("data/prefs.json"), c.bytes);
    {
      FreshSession s(dir.File("data"));
      EXPECT_GE(s.Runtime().GetLog().ErrorCount(), 1);
      EXPECT_FALSE(s.Runtime().GetPreferences().HasKey("Coin"));
      PlayAGame(s);
    }
    EXPECT_EQ(TempFolder::Read(dir.File("data/prefs.json.damaged-1")), c.bytes)
        << "the damaged file was not kept whole";
    FreshRuntime checker;
    engine::Preferences fresh;
    fresh.Open(dir.File("data/prefs.json"));
    EXPECT_EQ(checker.GetLog().ErrorCount(), 0) << "the new file is not whole";
    EXPECT_TRUE(fresh.HasKey("Coin"));
  }
}

// Damage of any depth or size: a value nested 70,000 arrays deep (which
// overflowed the stack while its error message was built), a file beyond
// the size limit, a huge bad value. Each is set aside whole, the game
// starts fresh and plays, and the message quotes no more than a short part.
TEST(HostileInput, DeeplyNestedOrOversizedPreferencesAreSetAside) {
  const auto nested = [](const std::string& open, const std::string& close, const std::string& around) {
    std::string inner;
    inner.reserve(70000 * (open.size() + close.size()));
    for (int i = 0; i < 70000; ++i) inner += open;
    for (int i = 0; i < 70000; ++i) inner += close;
    return R"({"int":{"Coin":)" + around + inner + "}}";
  };
  const DamagedPrefs cases[] = {
      {"arrays 70,000 deep as a value", nested("[", "]", "")},
      {"objects 70,000 deep as a value",
       [] {
         std::string s = R"({"int":{"Coin":)";
         for (int i = 0; i < 70000; ++i) s += R"({"a":)";
         s += "1";
         for (int i = 0; i < 70000; ++i) s += "}";
         return s + "}}";
       }()},
      {"arrays 70,000 deep at the top", std::string(70000, '[') + std::string(70000, ']')},
      {"a value nested a little too deep", R"({"int":{"Coin":[[[[[[[[[[1]]]]]]]]]]}})"},
      {"over the size limit",
       R"({"int":{},"float":{},"string":{"S":")" + std::string(17 << 20, 's') + "\"}}"},
      {"a huge bad value", R"({"int":{"Coin":")" + std::string(8 << 20, '9') + "\"}}"},
      {"a huge bad key", R"({"int":{")" + std::string(1 << 20, 'k') + R"(":"x"}})"},
      {"a huge unknown member", "{\"" + std::string(1 << 20, 'm') + "\":{}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    TempFolder::Write(dir.File("data/prefs.json"), c.bytes);
    std::vector<std::string> errors;
    {
      FreshSession s(dir.File("data"));
      EXPECT_GE(s.Runtime().GetLog().ErrorCount(), 1);
      EXPECT_FALSE(s.Runtime().GetPreferences().HasKey("Coin"));
      PlayAGame(s);
    }
    EXPECT_TRUE(TempFolder::Read(dir.File("data/prefs.json.damaged-1")) == c.bytes) << "not kept whole";
    // The same through the program: the message stays short.
    TempFolder again;
    fs::create_directories(again.File("data"));
    TempFolder::Write(again.File("data/prefs.json"), c.bytes);
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", again.File("data"), "--max-seconds", "1"}, again.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 400);
    EXPECT_NE(r.err.find("prefs.json"), std::string::npos);
    EXPECT_LT(r.err.size(), 800u) << r.err.substr(0, 800);
  }
}

// A stored balance below zero is a damaged value: the file is kept aside as
// it was, the value is dropped and logged, and everything else is kept.
TEST(HostileInput, ANegativeCoinBalanceIsDroppedAndTheRestKept) {
  const struct {
    const char* coin;
    bool damaged;
  } cases[] = {{"-1", true}, {"-2147483648", true}, {"-100", true}, {"0", false}, {"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coin);
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    const std::string bytes =
        std::string(R"({"int":{"Coin":)") + c.coin +
        R"(,"IsFirstLaunch":1,"IsPolicySigned":1,"PlatformSkin3":1},"float":{},"string":{}})";
    TempFolder::Write(dir.File("data/prefs.json"), bytes);
    {
      FreshSession s(dir.File("data"));
      engine::Preferences& prefs = s.Runtime().GetPreferences();
      EXPECT_EQ(s.Runtime().GetLog().ErrorCount(), c.damaged ? 1 : 0);
      EXPECT_EQ(prefs.GetInt("Coin", -7), c.damaged ? -7 : std::stoi(c.coin));
      EXPECT_EQ(prefs.GetInt("PlatformSkin3"), 1);
      EXPECT_EQ(prefs.GetInt("IsPolicySigned"), 1);
      s.Frame(1.0f / 60.0f);
    }
    if (c.damaged) {
      EXPECT_EQ(TempFolder::Read(dir.File("data/prefs.json.damaged-1")), bytes);
    } else {
      EXPECT_FALSE(fs::exists(dir.File("data/prefs.json.damaged-1")));
    }
    FreshRuntime checker;
    engine::Preferences after;
    after.Open(dir.File("data/prefs.json"));
    EXPECT_GE(after.GetInt("Coin", -7), 0) << "a negative balance was kept";
    EXPECT_EQ(after.GetInt("PlatformSkin3"), 1);
  }
}

// Something that is not a file where the preferences live is moved aside
// too, and the game plays; a special file is never read (a pipe would block).
TEST(HostileInput, PreferencesThatAreAFolderOrAPipeAreSetAside) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    if (pipe) {
      ASSERT_EQ(::mkfifo(dir.File("data/prefs.json").c_str(), 0644), 0);
    } else {
      fs::create_directories(dir.File("data/prefs.json/inside"));
    }
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), "--autopilot", "--games", "1"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.File("data/prefs.json.damaged-1")));
    EXPECT_TRUE(fs::is_regular_file(dir.File("data/prefs.json")));
  }
}

// A valid file of any size keeps every value, however big, across a game.
TEST(HostileInput, AVeryLargeValidPreferencesFileLosesNothing) {
  TempFolder dir;
  fs::create_directories(dir.File("data"));
  nlohmann::json doc = {{"int", {{"Coin", 7}, {"IsPolicySigned", 1}}},
                        {"float", nlohmann::json::object()},
                        {"string", {{"Notes", std::string(4 << 20, 'n')}}}};
  for (int i = 0; i < 5000; ++i) doc["int"]["Extra" + std::to_string(i)] = i;
  TempFolder::Write(dir.File("data/prefs.json"), doc.dump());
  {
    FreshSession s(dir.File("data"));
    PlayAGame(s);
  }
  FreshRuntime checker;
  engine::Preferences after;
  after.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(checker.GetLog().ErrorCount(), 0);
  EXPECT_EQ(after.GetString("Notes").size(), size_t{4} << 20);
  EXPECT_EQ(after.GetInt("Extra4999"), 4999);
  EXPECT_GE(after.GetInt("Coin"), 7);
  EXPECT_FALSE(fs::exists(dir.File("data/prefs.json.damaged-1")));
}

// The game-services database and the analytics log may be impossible to
// write (here: folders stand where the files go). The game still plays whole
// games, reports the problem, and keeps saving its preferences.
TEST(HostileInput, UnwritableServicesFilesAreReportedAndTheGamePlaysOn) {
  TempFolder dir;
  fs::create_directories(dir.File("data/game_services.db/x"));
  fs::create_directories(dir.File("data/analytics.jsonl/x"));
  const ProgramResult r = RunProgram({"--headless", "--data-dir", dir.File("data"), "--autopilot", "--games",
                                      "2", "--trace", dir.File("trace.jsonl")},
                                     dir.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("summary: 2 games"), std::string::npos) << r.out;
  const std::string trace = TempFolder::Read(dir.File("trace.jsonl"));
  EXPECT_NE(trace.find(R"("level":"error","text":)"), std::string::npos);
  EXPECT_NE(trace.find("game_services.db"), std::string::npos) << "the database problem is not reported";
  EXPECT_NE(trace.find("analytics.jsonl"), std::string::npos) << "the analytics problem is not reported";
  // Nothing that was there is destroyed, and the preferences are saved.
  EXPECT_TRUE(fs::exists(dir.File("data/game_services.db/x")));
  EXPECT_TRUE(fs::exists(dir.File("data/analytics.jsonl/x")));
  EXPECT_TRUE(fs::is_regular_file(dir.File("data/prefs.json")));
}

/// The bundled designer data with `edit` applied.
std::string EditedScene(const std::function<void(nlohmann::json&)>& edit) {
  std::ifstream in(std::string(CONTRAIL_SOURCE_DIR) + "/assets/scene.json");
  nlohmann::json data = nlohmann::json::parse(in);
  edit(data);
  return data.dump(1);
}

/// A second of play on the bundled designer data with `edit` applied, from
/// DIR/scene.json.
ProgramResult RunEditedScene(const TempFolder& dir, const std::function<void(nlohmann::json&)>& edit) {
  TempFolder::Write(dir.File("scene.json"), EditedScene(edit));
  return RunProgram(
      {"--headless", "--data-dir", dir.File("data"), "--scene", dir.File("scene.json"), "--max-seconds", "1"},
      dir.Path());
}

// Designer data with a bad value of each kind stops the program before it
// runs, with exit 2 and a message that names the file and where the value is.
TEST(HostileInput, BadDesignerDataIsRefusedWithItsPath) {
  using J = nlohmann::json;
  const struct {
    const char* name;
    std::function<void(J&)> edit;
    const char* where;
  } cases[] = {
      {"missing", [](J& d) { d["SpawnEnemyController"].erase("maxEnemyCount"); },
       "SpawnEnemyController.maxEnemyCount"},
      {"wrong type", [](J& d) { d["SpawnEnemyController"]["intervalBetweenSpawns"] = "soon"; },
       "SpawnEnemyController.intervalBetweenSpawns"},
      {"negative", [](J& d) { d["SpawnEnemyController"]["intervalBetweenSpawns"] = -1; },
       "SpawnEnemyController.intervalBetweenSpawns"},
      {"huge", [](J& d) { d["SpawnEnemyController"]["maxEnemyCount"] = 1e12; },
       "SpawnEnemyController.maxEnemyCount"},
      {"fraction for a count", [](J& d) { d["SpawnEnemyController"]["maxEnemyCount"] = 2.5; },
       "SpawnEnemyController.maxEnemyCount"},
      {"unknown kind", [](J& d) { d["SpawnEnemyController"]["spawnObjectDatas"][0]["type"] = "Missile_9"; },
       "SpawnEnemyController.spawnObjectDatas"},
      {"unknown key", [](J& d) { d["SpawnEnemyController"]["maxEnemyCuont"] = 3; }, "maxEnemyCuont"},
      {"null", [](J& d) { d["GameMode"] = nullptr; }, "GameMode"},
      {"empty list", [](J& d) { d["BillingInfoData"]["BillingData"] = J::array(); }, "BillingData"},
      {"unknown skin", [](J& d) { d["BillingInfoData"]["BillingData"][1]["SkinData"] = "PlatformSkin99"; },
       "BillingData"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scene = dir.File("scene.json");
    const ProgramResult r = RunEditedScene(dir, c.edit);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(scene), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
  }
  // Not designer data at all.
  for (const std::string& bytes :
       {std::string(), std::string("{\"GameMode\":"), RandomBytes(2000, 9),
        std::string("{\"GameMode\":1e400}"), "{\"GameMode\":\"" + std::string(1 << 20, 'a')}) {
    const std::string scene = dir.File("scene.json");
    TempFolder::Write(scene, bytes);
    const ProgramResult r =
        RunProgram({"--headless", "--data-dir", dir.File("data"), "--scene", scene}, dir.Path());
    EXPECT_EQ(r.exitCode, 2) << r.err.substr(0, 400);
    EXPECT_NE(r.err.find(scene), std::string::npos) << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 600u) << "the message quotes too much of the file";
  }
}

// A value equal to the bound that the checker's own message states is
// accepted: the message says "from 0.1", so 0.1 passes, although the float
// bound lies a hair above the decimal.
TEST(HostileInput, DesignerValuesAtTheStatedLowerBoundAreAccepted) {
  using J = nlohmann::json;
  const struct {
    const char* name;
    std::function<void(J&)> edit;
  } cases[] = {
      {"SoundManager.lowPitchRange", [](J& d) { d["SoundManager"]["lowPitchRange"] = 0.1; }},
      {"Toast.duration", [](J& d) { d["Toast"]["duration"] = 0.1; }},
      {"FollowTargetTask.updateRate",
       [](J& d) {
         for (J& m : d["templates"]["missiles"]) m["FollowTargetTask"]["updateRate"] = 0.001;
       }},
      {"ParticleSystem.duration",
       [](J& d) {
         for (J& e : d["templates"]["effects"]) e["ParticleSystem"]["duration"] = 0.05;
       }},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = RunEditedScene(dir, c.edit);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  // Just below the stated bound is still refused, with the bound as stated.
  const ProgramResult r = RunEditedScene(dir, [](J& d) { d["SoundManager"]["lowPitchRange"] = 0.0999; });
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("SoundManager.lowPitchRange: expected a number from 0.1 to 4"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace contrail::test
