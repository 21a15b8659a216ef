// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/script_runner.h"
#include "core/event_channel.h"
#include "core/game_data_repository.h"
#include "engine/button.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "game/game_mode.h"
#include "missiles/enemy_detector.h"
#include "reliability/game_invariants.h"
#include "store/billing_info_data.h"
#include "store/skin_data.h"
#include "store/strore_controller.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "world/sound_manager.h"
#include "world/tile_controller.h"

namespace contrail::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool Visible(engine::Scene& scene, const std::string& name) {
  engine::Button* b = engine::FindButton(scene, name);
  return b && engine::IsVisible(b->Object());
}

/// In the menu between games: opens the store, buys every skin the balance
/// pays for, and closes it again, all between two frames.
void Shop(app::GameSession& session) {
  engine::Scene& scene = session.Runtime().GetScene();
  const StroreController* store = session.Scene().store;
  if (!store || !store->_billingData || !Visible(scene, "StoreButton")) return;
  if (engine::ClickButton(scene, "StoreButton") != engine::ClickResult::Clicked) return;
  const auto& list = store->_billingData->BillingData;
  for (size_t i = 0; i < list.size(); ++i) {
    const BillingInfo& entry = list[i];
    if (!entry.SkinData) continue;
    const bool owned = GameDataRepository<GameDataKeys>::GetBool(entry.SkinData->MeshData.dataKey);
    const int32_t balance = session.Runtime().GetPreferences().GetInt("Coin");
    if (owned || entry.Price > balance) continue;
    engine::ClickButton(scene, "StoreCell" + std::to_string(i));
  }
  engine::ClickButton(scene, "CloseStoreButton");
}

constexpr size_t kMadeInAdvance = 2;

size_t SubtreeSize(const engine::SceneObject& obj) {
  size_t n = 1;
  for (const engine::SceneObject* child : obj.Children()) n += SubtreeSize(*child);
  return n;
}

/// Live scene objects held by the pools, children included; records each
/// pool's peak of objects out at once.
size_t PooledObjectCount(app::GameSession& session, std::map<GameplayObjectType, size_t>& peaks) {
  size_t n = 0;
  auto add = [&](const Pool& pool) {
    for (const auto* list : {&pool.spawnedObjects, &pool.freeObjects})
      for (const engine::SceneObject* obj : *list) n += SubtreeSize(*obj);
  };
  if (const GameMode* mode = session.Scene().gameMode) {
    for (const auto& [type, pool] : mode->PoolsDict) {
      add(pool);
      peaks[type] = std::max(peaks[type], pool.spawnedObjects.size());
    }
  }
  if (const EnemyDetector* detector = session.Scene().detector)
    if (const Pool* pointers = detector->PointersPool()) add(*pointers);
  if (const TileController* tiles = session.Scene().tiles)
    if (const Pool* pool = tiles->TilesPool()) add(*pool);
  return n;
}

struct SoakReport {
  int games = 0;
  int purchases = 0;
  int64_t coins = 0;
  /// Scene objects that belong to no pool.
  size_t outsidePoolsWhenWarm = 0;
  size_t outsidePoolsAtMost = 0;
  std::string growth;
};

/// The autopilot plays for `gameSeconds` of game time, declining and
/// continuing in turn and shopping between games, with every invariant
/// checked after every frame.
SoakReport Soak(double gameSeconds, uint64_t seed) {
  TempFolder dir;
  app::CommandLine cl = FreshSession::Headless(dir.File("data"));
  cl.seed = seed;

  SoakReport report;
  int64_t expectedBalance = 0;
  {
    FreshSession session(cl);
    app::Autopilot pilot(session, app::Autopilot::Options{1 << 30, true});
    GameInvariants invariants(session);
    // Pools grow while the first busy moments find them short; after that
    // every object is reused.
    const double warm = std::min(gameSeconds / 4, 300.0);
    std::map<GameplayObjectType, size_t> peaks;
    bool wasPlaying = false;
    bool shopPending = false;
    int failures = 0;
    uint64_t frame = 0;
    while (session.Time() < gameSeconds && !session.QuitRequested()) {
      const GameMode* mode = session.Scene().gameMode;
      const bool playing = mode && mode->IsGameStarted;
      if (wasPlaying && !playing) shopPending = true;
      wasPlaying = playing;
      if (shopPending && !playing && Visible(session.Runtime().GetScene(), "PlayButton")) {
        Shop(session);
        shopPending = false;
      }

      pilot.Step();
      ++frame;
      const auto broken = invariants.Check();
      if (!broken.empty()) {
        std::string all;
        for (const auto& b : broken) all += "\n  " + b;
        ADD_FAILURE() << "frame " << frame << " at " << session.Time() << " s:" << all;
        if (++failures >= 5) break;
      }
      // Pools grow when a new peak of missiles of one kind finds them empty;
      // everything else must be reused once the game is warm.
      const size_t outside = session.Runtime().GetScene().ObjectCount() - PooledObjectCount(session, peaks);
      if (session.Time() < warm) {
        report.outsidePoolsWhenWarm = std::max(report.outsidePoolsWhenWarm, outside);
      } else if (outside > report.outsidePoolsAtMost && report.growth.size() < 2000) {
        report.growth +=
            " " + std::to_string(outside) + "@" + std::to_string(static_cast<int>(session.Time())) + " (";
        const auto& all = session.Runtime().GetScene().Objects();
        for (size_t i = all.size() - std::min<size_t>(all.size(), outside - report.outsidePoolsAtMost);
             i < all.size(); ++i)
          report.growth += all[i]->Name() + " ";
        report.growth += ")";
      }
      report.outsidePoolsAtMost = std::max(report.outsidePoolsAtMost, outside);
    }
    // A pool holds no more objects than were ever out of it at once (plus
    // one, for a hand-out and a return within one frame).
    if (const GameMode* mode = session.Scene().gameMode) {
      for (const auto& [type, pool] : mode->PoolsDict) {
        const size_t total = pool.spawnedObjects.size() + pool.freeObjects.size();
        EXPECT_LE(total, std::max<size_t>(kMadeInAdvance, peaks[type] + 1))
            << ToString(type) << " pool grew with objects free";
      }
    }
    report.games = static_cast<int>(pilot.Results().size());
    report.purchases = invariants.Purchases();
    report.coins = invariants.CoinsCollected();
    expectedBalance = invariants.StartBalance() + invariants.CoinsCollected() - invariants.PricesPaid();
  }
  // What the game held at its end is what a later start finds.
  engine::Preferences disk;
  disk.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(disk.GetInt("Coin"), expectedBalance);
  return report;
}

void ExpectHealthySoak(const SoakReport& r, double gameSeconds) {
  // Several games of a minute or so each, and coins to spend.
  EXPECT_GE(r.games, static_cast<int>(gameSeconds / 300)) << "games played";
  EXPECT_GT(r.coins, 0);
  EXPECT_GT(r.purchases, 0) << "the soak never bought a skin";
  EXPECT_EQ(r.outsidePoolsAtMost, r.outsidePoolsWhenWarm)
      << "scene objects outside the pools kept growing after warming up:" << r.growth;
}

TEST(Soak, TenMinutesOfPlayKeepEveryInvariant) {
  // The sanitizer build runs several times slower; a shorter soak still
  // covers many games there.
  const double seconds = kSanitized ? 240.0 : 600.0;
  ExpectHealthySoak(Soak(seconds, 11), seconds);
}

TEST(Soak, TwoHoursOfPlayKeepEveryInvariant) {
  const char* full = std::getenv("CONTRAIL_SOAK_FULL");
  if (!full || std::string(full) != "1") GTEST_SKIP() << "set CONTRAIL_SOAK_FULL=1 for the two-hour soak";
  ExpectHealthySoak(Soak(2 * 3600.0, 23), 2 * 3600.0);
}

}  // namespace
}  // namespace contrail::test
