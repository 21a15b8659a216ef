// SPDX-License-Identifier: MIT
// A press that the window's guard turns away (a popup still coming up) does
// nothing in the game, and its replay, played again with no guard, does
// nothing with it either: a tap or an Enter on the game-over popup too soon
// must not press there and so end the replayed game earlier.

#include <gtest/gtest.h>

#include <string>

#include "app/replay_api.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "game/game_mode.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

TEST(ReplayGuard, PressesTheGuardTurnedAwayAreLeftOutOfTheReplay) {
  const TempFolder dir("replay-guard");
  {
    FreshSession session(FreshSession::Headless(dir.File("data")));
    bool allow = true;
    engine::Input& input = session.Runtime().GetInput();
    input.pressGuard = [&](const engine::SceneObject&) { return allow; };
    engine::Scene& scene = session.Runtime().GetScene();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) session.Frame(1.0f / 60.0f);
    };
    auto open = [&](const char* popup) { return scene.Find(popup)->ActiveInHierarchy(); };
    auto tap = [&](const char* button, int fingerId) {
      const engine::Rect r = scene.Find(button)->GetComponent<engine::RectTransform>()->ScreenRect();
      const engine::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
      input.Headless()->QueueTouch({fingerId, engine::TouchPhase::Began, at});
      frames(2);
      input.Headless()->QueueTouch({fingerId, engine::TouchPhase::Ended, at});
      frames(2);
    };
    frames(30);
    ASSERT_EQ(engine::ClickButton(scene, "AcceptPolicyButton"), engine::ClickResult::Clicked);
    frames(10);
    ASSERT_EQ(engine::ClickButton(scene, "PlayButton"), engine::ClickResult::Clicked);
    // A plane that never steers is lost within a minute and a half.
    for (int i = 0; i < 60 * 90 && !open("GameOverPopup") && !open("RestartPopup"); ++i) frames(1);
    const char* popup = open("GameOverPopup") ? "GameOverPopup" : "RestartPopup";
    const char* button = open("GameOverPopup") ? "DeclineButton" : "RestartButton";
    ASSERT_TRUE(open(popup));

    // Too soon: the tap and the key press nothing.
    allow = false;
    tap(button, 1);
    input.Headless()->PressKey(engine::Key::Enter);
    frames(2);
    ASSERT_TRUE(open(popup)) << "the guard let a press through";
    // Then a real press.
    allow = true;
    frames(20);
    tap(button, 2);
    frames(10);
    ASSERT_FALSE(open(popup));
  }
  std::string bytes, error;
  ASSERT_TRUE(app::ReadReplayFile(dir.File("data/replays/last.replay"), bytes, error)) << error;
  app::ParsedReplay replay;
  ASSERT_TRUE(app::ParseReplay(bytes, replay, error)) << error;
  const app::ResimOutcome outcome = app::Resimulate(replay, {});
  EXPECT_TRUE(outcome.error.empty()) << outcome.error;
  EXPECT_TRUE(outcome.same) << app::ResimLine(outcome);
}

}  // namespace
}  // namespace contrail::test
