// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "game/game_mode.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

// The program's headless backends keep no list of the calls made to them:
// nobody reads one there, and over hours of play it would only grow. The
// sounds and requests are still heard by whoever listens, as the trace does.
TEST(HeadlessProgramBackends, PlayAndVibrateWithoutKeepingAListOfCalls) {
  TempFolder dir;
  int heard = 0, requests = 0;
  FreshSession session(dir.File("data"));
  auto& audio = static_cast<engine::HeadlessAudioBackend&>(session.Runtime().GetAudio());
  audio.oneShots.Add(
      engine::Delegate<const engine::OneShot&>::FromCallable([&heard](const engine::OneShot&) { ++heard; }));
  engine::Application& application = session.Runtime().GetApplication();
  application.listeners.Add(engine::Delegate<engine::AppEvent, const std::string&>::FromCallable(
      [&requests](engine::AppEvent, const std::string&) { ++requests; }));
  app::Autopilot pilot(session, 1);
  ASSERT_NE(session.Scene().gameMode, nullptr);
  for (int i = 0; i < 60 * 60 && heard < 3; ++i) pilot.Step();
  application.Vibrate();

  EXPECT_GE(heard, 3) << "a minute of play made no sound";
  EXPECT_GE(requests, 1);
  EXPECT_TRUE(audio.calls.empty()) << audio.calls.size() << " sounds kept";
  const auto& platform = static_cast<engine::HeadlessApplicationBackend&>(application.Backend());
  EXPECT_TRUE(platform.calls.empty()) << platform.calls.size() << " requests kept";
}

}  // namespace
}  // namespace contrail::test
