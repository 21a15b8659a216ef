// SPDX-License-Identifier: MIT
// A missile's hit on the plane is felt as a cloud's is: the platform's pulse,
// which nothing traces, where the game itself vibrates for a cloud; neither
// while the player's Vibration switch is off. The session presents media, as
// a window's does, without opening one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/game_scene.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/scene.h"
#include "game/game_mode.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "ui/ui_controller.h"

namespace contrail::test {
namespace {

class FeltBackend final : public engine::HeadlessApplicationBackend {
 public:
  void Vibrate() override { ++vibrations; }
  void Pulse() override { ++pulses; }
  int vibrations = 0;
  int pulses = 0;
};

struct Felt {
  int vibrations = 0, pulses = 0, games = 0;
};

Felt PlayGames(uint64_t seed, bool vibration) {
  TempFolder folder;
  app::CommandLine cl = FreshSession::Headless(folder.File("data"));
  cl.headless = false;
  cl.seed = seed;
  FreshSession session(cl);
  engine::Scene& scene = session.Runtime().GetScene();
  auto owned = std::make_unique<FeltBackend>();
  FeltBackend& backend = *owned;
  session.Runtime().GetApplication().SetBackend(std::move(owned));
  const auto advance = [&](float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) scene.Tick(1.0f / 60.0f);
  };
  const auto click = [&](const char* name) {
    return engine::ClickButton(scene, name) == engine::ClickResult::Clicked;
  };
  advance(0.5f);
  EXPECT_TRUE(click("AcceptPolicyButton"));
  advance(0.3f);
  if (session.Scene().uiController->VibroEnabled != vibration) {
    EXPECT_TRUE(click("SettingsButton"));
    EXPECT_TRUE(click("VibroButton"));
    EXPECT_TRUE(click("CloseSettingsButton"));
  }
  Felt felt;
  GameMode& mode = *session.Scene().gameMode;
  for (int game = 0; game < 4; ++game) {
    EXPECT_TRUE(click("PlayButton"));
    for (float t = 0.0f; mode.IsGameStarted && t < 90.0f; t += 1.0f / 60.0f) scene.Tick(1.0f / 60.0f);
    if (mode.IsGameStarted) break;
    ++felt.games;
    advance(0.2f);
    EXPECT_TRUE(click(scene.Find("GameOverPopup")->ActiveSelf() ? "DeclineButton" : "RestartButton"));
    advance(0.3f);
  }
  felt.vibrations = backend.vibrations;
  felt.pulses = backend.pulses;
  return felt;
}

TEST(HitPulse, EveryHitThatCostsHealthIsFeltOnceAndNoneWithVibrationOff) {
  // The plane has one point of health: each game ends on one hit, a cloud's
  // or a missile's.
  int pulses = 0;
  for (uint64_t seed : {1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    const Felt on = PlayGames(seed, true);
    ASSERT_EQ(on.games, 4);
    EXPECT_EQ(on.vibrations + on.pulses, on.games);
    pulses += on.pulses;
    const Felt off = PlayGames(seed, false);
    EXPECT_EQ(off.vibrations + off.pulses, 0);
  }
  EXPECT_GT(pulses, 0) << "no game ended on a missile";
}

}  // namespace
}  // namespace contrail::test
