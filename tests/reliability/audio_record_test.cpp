#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "engine/audio.h"
#include "game/game_mode.h"
#include "reliability/fresh_headless.h"

namespace contrail::test {
namespace {

// The program's headless audio keeps no list of the calls made to it: nobody
// reads one there, and over hours of play it would only grow. The sounds are
// still heard by whoever listens, as the trace does.
TEST(HeadlessProgramAudio, PlaysItsSoundsWithoutKeepingAListOfThem) {
  FreshHeadless fresh;
  int heard = 0;
  app::GameSession session(fresh.cl);
  auto& audio = static_cast<engine::HeadlessAudioBackend&>(session.Runtime().GetAudio());
  audio.oneShots.Add(engine::Delegate<const engine::OneShot&>::FromCallable(
      [&heard](const engine::OneShot&) { ++heard; }));
  app::Autopilot pilot(session, 1);
  GameMode* mode = session.Scene().gameMode;
  ASSERT_NE(mode, nullptr);
  for (int i = 0; i < 60 * 60 && heard < 3; ++i) pilot.Step();
  EXPECT_GE(heard, 3) << "a minute of play made no sound";
  EXPECT_TRUE(audio.calls.empty()) << audio.calls.size() << " calls kept";
}

}  // namespace
}  // namespace contrail::test
