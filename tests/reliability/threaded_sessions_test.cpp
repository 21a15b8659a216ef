// SPDX-License-Identifier: MIT
// Game sessions on several threads at once, as a server's verification
// workers run them: each thread has its own runtime and its own bus, sound
// manager, services and draw list, so each plays exactly the game it plays
// alone (the sanitizer build reports any memory two of them share unguarded).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/runtime.h"
#include "sdk/platform.h"
#include "support/temp_folder.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

using Started = GameEventsSystem<GameModeEvent, bool>;

struct Played {
  std::string trace;
  size_t games = 0;
};

/// Two games of the autopilot at `seed`, on a data folder of their own.
Played PlayTwoGames(const TempFolder& dir, const std::string& name, uint64_t seed) {
  app::CommandLine cl;
  cl.headless = true;
  cl.seed = seed;
  cl.dataDir = dir.File(name + "-data");
  cl.trace = dir.File(name + ".jsonl");
  Played played;
  {
    app::GameSession session(cl);
    app::Autopilot pilot(session, 2);
    for (int frame = 0; frame < 60 * 1200 && !pilot.Done(); ++frame) pilot.Step();
    session.CheckTrace();
    played.games = pilot.Results().size();
  }
  played.trace = TempFolder::Read(cl.trace);
  return played;
}

TEST(ThreadedSessions, EachThreadPlaysTheGameItPlaysAlone) {
  const std::vector<uint64_t> seeds = {1, 7, 42, 1};
  TempFolder dir;

  std::vector<Played> alone;
  for (size_t i = 0; i < seeds.size(); ++i)
    alone.push_back(PlayTwoGames(dir, "alone-" + std::to_string(i), seeds[i]));

  // All at once: every thread waits for the others before it builds its game,
  // so their scenes, buses and physics worlds are all alive together.
  std::vector<Played> together(seeds.size());
  std::atomic<size_t> ready{0};
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seeds.size(); ++i) {
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < seeds.size()) std::this_thread::yield();
        together[i] = PlayTwoGames(dir, "together-" + std::to_string(i), seeds[i]);
      });
    }
    for (auto& thread : threads) thread.join();
  }

  for (size_t i = 0; i < seeds.size(); ++i) {
    ASSERT_EQ(alone[i].games, 2u) << "seed " << seeds[i];
    ASSERT_FALSE(alone[i].trace.empty());
    EXPECT_EQ(together[i].games, alone[i].games) << "seed " << seeds[i];
    EXPECT_TRUE(together[i].trace == alone[i].trace) << "seed " << seeds[i] << " played beside others";
  }
  EXPECT_TRUE(alone[0].trace == alone[3].trace);
}

TEST(ThreadedSessions, ASessionOnAnotherThreadLeavesThisThreadsSlotsAlone) {
  TempFolder dir;
  app::CommandLine cl;
  cl.headless = true;
  cl.dataDir = dir.File("main-data");
  app::GameSession session(cl);
  session.Frame(app::kHeadlessFrame);
  engine::Runtime* const mine = &engine::Runtime::Get();
  SoundManager* const sounds = SoundManager::instance;
  sdk::Analytics* const analytics = sdk::Platform::GetAnalytics();
  const size_t handlers = Started::Instance().HandlerCount(GameModeEvent::GameStarted);
  ASSERT_NE(sounds, nullptr);
  ASSERT_GT(handlers, 1u);

  std::thread other([&] {
    // A fresh thread starts with nothing set.
    EXPECT_FALSE(engine::Runtime::Exists());
    EXPECT_EQ(SoundManager::instance, nullptr);
    EXPECT_EQ(sdk::Platform::GetAnalytics(), nullptr);
    EXPECT_EQ(Started::Instance().HandlerCount(GameModeEvent::GameStarted), 0u);
    // Its whole session, made and ended, touches none of the main thread's.
    PlayTwoGames(dir, "other", 7);
    EXPECT_FALSE(engine::Runtime::Exists());
  });
  other.join();

  EXPECT_EQ(&engine::Runtime::Get(), mine);
  EXPECT_EQ(SoundManager::instance, sounds);
  EXPECT_EQ(sdk::Platform::GetAnalytics(), analytics);
  EXPECT_EQ(Started::Instance().HandlerCount(GameModeEvent::GameStarted), handlers);
  session.Frame(app::kHeadlessFrame);
}

}  // namespace
}  // namespace contrail::test
