// SPDX-License-Identifier: MIT
// Two game sessions one after the other in one process: the second starts on
// the same channels as the first did and never reaches anything of the first
// (the sanitizer build reports any read of the first session's freed objects).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "core/bus_catalogue.h"
#include "core/game_events_system.h"
#include "services/ads_provider.h"
#include "store/skin_data.h"
#include "support/temp_folder.h"
#include "ui/popup_data.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

template <class T, class T2, T... Events>
void AppendCounts(BusChannel<T, T2, Events...>*, std::vector<size_t>& counts) {
  (counts.push_back(GameEventsSystem<T, T2>::Instance().HandlerCount(Events)), ...);
}

/// The handler count of every event of every channel of the catalogue.
template <class... Channels>
std::vector<size_t> HandlerCounts(BusChannelList<Channels...>*) {
  std::vector<size_t> counts;
  (AppendCounts(static_cast<Channels*>(nullptr), counts), ...);
  return counts;
}

std::vector<size_t> EveryHandlerCount() { return HandlerCounts(static_cast<BusCatalogue*>(nullptr)); }

struct SessionRecord {
  std::vector<size_t> handlersAtStart;
  size_t onBackHandlers = 0;
  std::string trace;
  size_t games = 0;
};

/// A session of its own data folder that plays one game with the autopilot,
/// whose game-over popup closes (and so raises OnBack) when it declines.
SessionRecord PlayOneGame(const TempFolder& dir, const std::string& name) {
  SessionRecord record;
  app::CommandLine cl;
  cl.headless = true;
  cl.seed = 7;
  cl.dataDir = dir.File(name + "-data");
  cl.trace = dir.File(name + ".jsonl");
  {
    app::GameSession session(cl);
    session.Frame(app::kHeadlessFrame);
    record.handlersAtStart = EveryHandlerCount();
    record.onBackHandlers = GameEventsSystem<PopupControllerEvent, PopupData>::Instance().HandlerCount(
        PopupControllerEvent::OnBack);
    app::Autopilot pilot(session, 1);
    for (int frame = 0; frame < 60 * 600 && !pilot.Done(); ++frame) pilot.Step();
    record.games = pilot.Results().size();
  }
  record.trace = TempFolder::Read(cl.trace);
  return record;
}

TEST(TwoSessions, TheSecondStartsAsTheFirstDidAndNeverReachesIt) {
  TempFolder dir;
  const SessionRecord first = PlayOneGame(dir, "first");
  // Nothing of the first session is left on any channel.
  for (size_t count : EveryHandlerCount()) EXPECT_EQ(count, 0u);
  EXPECT_EQ(SoundManager::instance, nullptr);

  const SessionRecord second = PlayOneGame(dir, "second");
  ASSERT_EQ(first.games, 1u);
  ASSERT_EQ(second.games, 1u);
  // The do-nothing handler and the game mode's.
  EXPECT_EQ(first.onBackHandlers, 2u);
  EXPECT_EQ(second.onBackHandlers, 2u);
  EXPECT_EQ(second.handlersAtStart, first.handlersAtStart);
  ASSERT_FALSE(first.trace.empty());
  EXPECT_TRUE(second.trace == first.trace) << "the same seed on a fresh folder plays the same game";
}

}  // namespace
}  // namespace contrail::test
