// SPDX-License-Identifier: MIT
// One data folder, two copies of the game, and links left in the folder:
// the second copy leaves the folder to the first, and no file of the folder
// is written through a link the game did not make.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/game_session.h"
#include "engine/folder_lock.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "reliability/program_run.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPlayOne = {"--autopilot", "--games", "1"};

std::vector<std::string> Args(const TempFolder& dir, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data")};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// While one copy holds the folder (another process, or a session of this
// one), a second copy says so on standard error, naming the folder, and
// exits 2 without touching it; once the holder is gone, even killed, the
// folder is free again.
TEST(SharedFolder, ASecondCopyLeavesTheFolderToTheFirst) {
  TempFolder dir;
  fs::create_directories(dir.File("data"));
  const std::string prefs =
      R"({"int":{"Coin":9,"IsPolicySigned":1,"IsFirstLaunch":1},"float":{},"string":{}})";
  TempFolder::Write(dir.File("data/prefs.json"), prefs);

  // Held by another process, which is then killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    engine::FolderLock lock;
    std::string problem;
    const bool held = lock.Acquire(dir.File("data"), problem) == engine::FolderLock::Result::Held;
    const char c = held ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  for (const auto& extra : {kPlayOne, std::vector<std::string>{"--max-seconds", "1"},
                            std::vector<std::string>{"--script", "-"}}) {
    const ProgramResult r = RunProgram(Args(dir, extra), dir.Path(), "frames 5\n");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(dir.File("data")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("in use by another running copy"), std::string::npos) << r.err;
  }
  EXPECT_EQ(TempFolder::Read(dir.File("data/prefs.json")), prefs)
      << "the second copy wrote the first one's folder";
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  const ProgramResult after = RunProgram(Args(dir, kPlayOne), dir.Path());
  EXPECT_EQ(after.exitCode, 0) << "a killed holder left the folder locked: " << after.err;

  // Held by a session in this process: a second session is refused too.
  auto first = std::make_unique<FreshSession>(dir.File("data"));
  const ProgramResult second = RunProgram(Args(dir, kPlayOne), dir.Path());
  EXPECT_EQ(second.exitCode, 2) << second.err;
  first.reset();
  EXPECT_EQ(RunProgram(Args(dir, kPlayOne), dir.Path()).exitCode, 0);
}

// The measured fault: copies started in pairs on one folder. Each pair now
// has one copy that plays and one that leaves at once, and the folder keeps
// every coin of the copies that played.
TEST(SharedFolder, CopiesStartedTogetherNeverLoseCoins) {
  TempFolder dir;
  int coinsPlayed = 0;
  int refused = 0;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("b"));
  for (int pair = 0; pair < 4; ++pair) {
    ProgramResult results[2];
    std::thread a([&] {
      results[0] = RunProgram(Args(dir, {"--autopilot", "--games", "2", "--seed", std::to_string(pair)}),
                              dir.File("a"));
    });
    std::thread b([&] {
      results[1] = RunProgram(Args(dir, {"--autopilot", "--games", "2", "--seed", std::to_string(pair + 10)}),
                              dir.File("b"));
    });
    a.join();
    b.join();
    for (const ProgramResult& r : results) {
      if (r.exitCode == 2) {
        ++refused;
        EXPECT_NE(r.err.find("in use by another running copy"), std::string::npos) << r.err;
        continue;
      }
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const size_t at = r.out.find("summary:");
      ASSERT_NE(at, std::string::npos) << r.out;
      const size_t coins = r.out.find("coins ", at);
      coinsPlayed += std::stoi(r.out.substr(coins + 6));
    }
  }
  FreshRuntime checker;
  engine::Preferences prefs;
  prefs.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(checker.GetLog().ErrorCount(), 0);
  EXPECT_EQ(prefs.GetInt("Coin"), coinsPlayed) << refused << " copies were refused";
  for (const auto& entry : fs::directory_iterator(dir.File("data")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// No lock, no play: a lock file that cannot be made or locked stops the
// game with exit 2 and a message naming the folder and what is wrong with
// its lock, before anything of the folder is touched.
TEST(SharedFolder, ALockThatCannotBeTakenKeepsTheGameOffTheFolder) {
  const struct {
    const char* name;
    std::function<void(const std::string& lock)> make;
    const char* says;
  } cases[] = {
      {"a folder", [](const std::string& lock) { fs::create_directories(lock + "/inside"); }, "is a folder"},
      {"a named pipe", [](const std::string& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); },
       "not a regular file"},
  };
  const std::string prefs = R"({"int":{"Coin":9,"IsPolicySigned":1},"float":{},"string":{}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    TempFolder::Write(dir.File("data/prefs.json"), prefs);
    c.make(dir.File("data/contrail.lock"));
    for (const auto& extra : {kPlayOne, std::vector<std::string>{"--script", "-"}}) {
      const ProgramResult r = RunProgram(Args(dir, extra), dir.Path(), "frames 5\n");
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_NE(r.err.find(dir.File("data/contrail.lock")), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(TempFolder::Read(dir.File("data/prefs.json")), prefs) << "played on a folder it could not lock";
  }
}

// Whatever happens to the lock file while a copy runs (deleted, replaced by
// a file, a link or a folder), the folder stays that copy's: a second copy
// started then is refused, and once the first is gone the folder is free.
TEST(SharedFolder, ALockFilePulledAwayLetsNoSecondCopyIn) {
  const struct {
    const char* name;
    std::function<void(const TempFolder& dir, const std::string& lock)> pull;
  } cases[] = {
      {"deleted", [](const TempFolder&, const std::string& lock) { fs::remove(lock); }},
      {"replaced by a file",
       [](const TempFolder&, const std::string& lock) {
         fs::remove(lock);
         TempFolder::Write(lock, "");
       }},
      {"replaced by a link",
       [](const TempFolder& dir, const std::string& lock) {
         TempFolder::Write(dir.File("elsewhere"), "");
         fs::remove(lock);
         fs::create_symlink(dir.File("elsewhere"), lock);
       }},
      {"replaced by a folder",
       [](const TempFolder&, const std::string& lock) {
         fs::remove(lock);
         fs::create_directories(lock);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string lock = dir.File("data/contrail.lock");
    auto first = std::make_unique<FreshSession>(dir.File("data"));
    c.pull(dir, lock);
    const ProgramResult second = RunProgram(Args(dir, kPlayOne), dir.Path());
    EXPECT_EQ(second.exitCode, 2) << second.err;
    EXPECT_NE(second.err.find("in use by another running copy"), std::string::npos) << second.err;
    first.reset();
    if (fs::is_directory(fs::symlink_status(lock))) fs::remove(lock);
    EXPECT_EQ(RunProgram(Args(dir, kPlayOne), dir.Path()).exitCode, 0);
  }
}

/// The coins an autopilot run's summary says it collected.
int SummaryCoins(const ProgramResult& r) {
  const size_t at = r.out.find("summary:");
  if (at == std::string::npos) return -1;
  return std::stoi(r.out.substr(r.out.find("coins ", at) + 6));
}

// The soak of the two faults together: pairs of copies on one folder while
// the lock file is deleted, replaced and made a folder at random moments.
// Every copy either plays or is refused (exit 2), and the folder keeps every
// coin that the copies that played collected. Bounded: 12 pairs.
TEST(SharedFolder, TwoCopiesWithTheLockFilePulledAtRandomLoseNoCoins) {
  TempFolder dir;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("b"));
  const std::string lock = dir.File("data/contrail.lock");
  std::mt19937 rng(36);
  int collected = 0, played = 0, refused = 0;
  for (int pair = 0; pair < 12; ++pair) {
    ProgramResult results[2];
    std::atomic<int> running{2};
    auto run = [&](int i, const std::string& scratch) {
      results[i] = RunProgram(
          Args(dir, {"--autopilot", "--games", "3", "--seed", std::to_string(pair * 2 + i)}), scratch);
      --running;
    };
    std::thread a(run, 0, dir.File("a"));
    std::thread b(run, 1, dir.File("b"));
    // Pulls at random moments while the copies run, at most 20 a pair.
    for (int pulls = 0; running > 0 && pulls < 20; ++pulls) {
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
      std::error_code ec;
      switch (rng() % 3) {
        case 0:
          fs::remove_all(lock, ec);
          break;
        case 1:
          fs::remove_all(lock, ec);
          TempFolder::Write(lock, "");
          break;
        case 2:
          fs::remove_all(lock, ec);
          fs::create_directories(lock, ec);
          break;
      }
    }
    a.join();
    b.join();
    for (const ProgramResult& r : results) {
      if (r.exitCode == 2) {
        ++refused;
        continue;
      }
      ASSERT_EQ(r.exitCode, 0) << r.err;
      ASSERT_GE(SummaryCoins(r), 0) << r.out;
      collected += SummaryCoins(r);
      ++played;
    }
  }
  FreshRuntime checker;
  engine::Preferences prefs;
  prefs.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(checker.GetLog().ErrorCount(), 0);
  EXPECT_EQ(prefs.GetInt("Coin"), collected) << played << " copies played, " << refused << " were refused";
  EXPECT_GT(played, 0);
}

/// A file outside the data folder that a link in the folder points to.
struct Outside {
  std::string path;
  std::string bytes;
};

// Links left where the game's files go (its temporary files, the analytics
// log, the database, its journal, the lock file) never make the game write
// outside its folder; the game still plays, and what it saves lands in
// files of its own.
TEST(SharedFolder, NoFileIsWrittenThroughALinkTheGameDidNotMake) {
  const char* names[] = {
      "analytics.jsonl", "game_services.db", "game_services.db-journal", "game_services.db.pending",
      "contrail.lock",   "prefs.json.tmp",   "replays/last.replay.new",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TempFolder dir;
    fs::create_directories(dir.File("data"));
    const Outside outside{dir.File("outside.txt"), "precious\n"};
    TempFolder::Write(outside.path, outside.bytes);
    fs::create_directories(fs::path(dir.File(std::string("data/") + name)).parent_path());
    fs::create_symlink(outside.path, dir.File(std::string("data/") + name));
    const ProgramResult r = RunProgram(Args(dir, {"--autopilot", "--games", "2"}), dir.Path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(TempFolder::Read(outside.path), outside.bytes) << "written through the link";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File("data/prefs.json"))));
  }
}

// A named pipe where the game writes a file of its own never hangs it: the
// game plays, ends, and its files land as files.
TEST(SharedFolder, ANamedPipeWhereTheGameWritesNeverHangsIt) {
  for (const char* name : {"replays/last.replay.new", "analytics.jsonl"}) {
    SCOPED_TRACE(name);
    TempFolder dir;
    const std::string pipe = dir.File(std::string("data/") + name);
    fs::create_directories(fs::path(pipe).parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ProgramControl control;
    control.killAfterSeconds = 20;
    const ProgramResult r = RunProgram(Args(dir, kPlayOne), dir.Path(), "", control);
    EXPECT_EQ(r.signal, 0) << "the game hung";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir.File("data/replays/last.replay")));
    EXPECT_TRUE(fs::is_regular_file(dir.File("data/prefs.json")));
  }
}

// A save's temporary file is its own even when one with its name is there:
// a link placed where the next temporary goes, after the store opened,
// is passed over, and the save still lands.
TEST(SharedFolder, ASaveNeverWritesThroughALinkAtItsTemporaryName) {
  TempFolder dir;
  fs::create_directories(dir.File("data"));
  TempFolder::Write(dir.File("outside.txt"), "precious");
  FreshRuntime runtime;
  engine::Preferences prefs;
  prefs.Open(dir.File("data/prefs.json"));
  for (int n = 1; n <= 20; ++n)
    fs::create_symlink(dir.File("outside.txt"), dir.File("data/prefs.json.tmp-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(n)));
  fs::create_symlink(dir.File("outside.txt"), dir.File("data/prefs.json.tmp"));
  prefs.SetInt("Coin", 4);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(TempFolder::Read(dir.File("outside.txt")), "precious");
  engine::Preferences check;
  check.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(check.GetInt("Coin"), 4);
  EXPECT_EQ(runtime.GetLog().ErrorCount(), 0);
}

}  // namespace
}  // namespace contrail::test
