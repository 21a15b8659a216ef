// SPDX-License-Identifier: MIT
// Uses of the bus that must compile (CASE 0) and that must not (every other
// CASE); tests/CMakeLists.txt compiles each case on its own and reads the
// compiler's verdict.

#include "core/game_events_system.h"

namespace contrail {

struct Listener {
  void OnInt(int32_t) {}
  void OnFloat(float) {}
};

void UseTheBus(Listener& listener, GameDataKeys keyFromData) {
  using Ints = GameEventsSystem<GameModeEvent, int32_t>;
#if CASE == 0
  Ints::Instance().Subscribe(GameModeEvent::ScoreChanged, Ints::Handler::From<&Listener::OnInt>(&listener));
  Ints::Instance().Raise(GameModeEvent::ScoreChanged, 3);
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameStarted, true);
  GameEventsSystem<StoreEvents, int32_t>::Instance().Raise(StoreEvents::FreeSkinGiven, 0);
  using Keys = GameEventsSystem<GameDataKeys, int32_t>;
  Keys::Instance().Raise(Keys::Event::Checked(keyFromData), 1);
#elif CASE == 1
  // A bool event raised on the integer channel.
  Ints::Instance().Raise(GameModeEvent::GameStarted, 1);
#elif CASE == 2
  // An integer event raised on the bool channel.
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::ScoreChanged, true);
#elif CASE == 3
  // An integer event heard on a float channel.
  using Floats = GameEventsSystem<GameModeEvent, float>;
  Floats::Instance().Subscribe(GameModeEvent::ScoreChanged,
                               Floats::Handler::From<&Listener::OnFloat>(&listener));
#elif CASE == 4
  // An event that is on no channel.
  Ints::Instance().Raise(GameModeEvent::CoinEarned, 1);
#elif CASE == 5
  // A key known only at run time, not checked.
  GameEventsSystem<GameDataKeys, int32_t>::Instance().Raise(keyFromData, 1);
#endif
  (void)listener;
  (void)keyFromData;
}

}  // namespace contrail
