// SPDX-License-Identifier: MIT
// The first game's lesson card: a player's first game shows it once, it goes
// at a tap, a key or its time, and a game a front end does not give to a
// player (a script, a test) never sees it. The session presents media, as a
// window's does, without opening one.

#include "content/first_run_hint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/game_scene.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/game_mode.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

/// A fresh player's run, on its own data folder.
class PlayerRun {
 public:
  PlayerRun() : session_(Seen(folder_.File("data"))) {
    hint = session_.Scene().firstRunHint;
    Advance(0.5f);
    Click("AcceptPolicyButton");
    Advance(0.3f);
  }
  static app::CommandLine Seen(const std::string& dataDir) {
    app::CommandLine cl = FreshSession::Headless(dataDir);
    cl.headless = false;
    return cl;
  }
  engine::Scene& Scene() { return session_.Runtime().GetScene(); }
  void Advance(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) Scene().Tick(1.0f / 60.0f);
  }
  void Click(const std::string& name) {
    ASSERT_EQ(engine::ClickButton(Scene(), name), engine::ClickResult::Clicked) << name;
  }
  void Press(engine::Key key) { session_.Runtime().GetInput().Headless()->PressKey(key); }
  /// A finger on the middle of the card for `seconds`.
  void Touch(float seconds) {
    const engine::Rect r = Scene().Find("FirstRunHint")->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Vec2 at(r.x + r.width * 0.3f, r.y + r.height * 0.5f);
    engine::HeadlessInputSource& input = *session_.Runtime().GetInput().Headless();
    input.QueueTouch({7, engine::TouchPhase::Began, at});
    Advance(seconds);
    input.QueueTouch({7, engine::TouchPhase::Ended, at});
    Advance(2.0f / 60.0f);
  }
  float Yaw() { return session_.Scene().plane->GetTransform().EulerAnglesWorld().y; }
  bool CardUp() { return Scene().Find("FirstRunHint")->ActiveSelf(); }
  bool Stored() { return session_.Runtime().GetPreferences().GetInt(content::FirstRunHint::kShownKey) == 1; }
  bool Playing() { return session_.Scene().gameMode->IsGameStarted; }
  /// Plays until the plane is lost, then back to the menu.
  void EndTheGame() {
    for (float t = 0.0f; Playing() && t < 90.0f; t += 1.0f / 60.0f) Scene().Tick(1.0f / 60.0f);
    ASSERT_FALSE(Playing());
    Advance(0.1f);
    Click(Scene().Find("GameOverPopup")->ActiveSelf() ? "DeclineButton" : "RestartButton");
    Advance(0.3f);
  }

  content::FirstRunHint* hint = nullptr;

 private:
  TempFolder folder_;
  FreshSession session_;
};

TEST(FirstRunHint, AGameThatNoPlayerPlaysNeverShowsIt) {
  PlayerRun run;
  ASSERT_NE(run.hint, nullptr);
  run.Click("PlayButton");
  run.Advance(3.0f);
  EXPECT_FALSE(run.CardUp());
  EXPECT_FALSE(run.Stored());
}

TEST(FirstRunHint, APlayersFirstGameShowsItOnceAndEachWayTakesItDown) {
  enum class Way { Tap, Enter, Space, Time };
  for (Way way : {Way::Tap, Way::Enter, Way::Space, Way::Time}) {
    SCOPED_TRACE(static_cast<int>(way));
    PlayerRun run;
    ASSERT_NE(run.hint, nullptr);
    run.hint->forPlayer = true;
    run.Click("PlayButton");
    run.Advance(0.2f);
    EXPECT_FALSE(run.CardUp()) << "not before the plane is under way";
    run.Advance(0.6f);
    ASSERT_TRUE(run.CardUp());
    switch (way) {
      case Way::Tap:
        run.Touch(0.1f);
        break;
      case Way::Enter:
        run.Press(engine::Key::Enter);
        break;
      case Way::Space:
        run.Press(engine::Key::Space);
        break;
      case Way::Time:
        run.Advance(content::FirstRunHint::kShowSeconds - 0.5f);
        EXPECT_TRUE(run.CardUp() || !run.Playing()) << "up for its whole time";
        run.Advance(0.6f);
        break;
    }
    run.Advance(0.05f);
    EXPECT_FALSE(run.CardUp());
    EXPECT_TRUE(run.Stored());
    if (run.Playing()) run.EndTheGame();
    // Seen once: the next game has none.
    run.Click("PlayButton");
    run.Advance(1.5f);
    EXPECT_FALSE(run.CardUp());
  }
}

// The card lies over the steering halves: a finger held on it turns the
// plane as anywhere else, and leaves the card up.
TEST(FirstRunHint, AFingerHeldOnTheCardSteers) {
  PlayerRun run;
  run.hint->forPlayer = true;
  run.Click("PlayButton");
  run.Advance(0.8f);
  ASSERT_TRUE(run.CardUp());
  const float before = run.Yaw();
  run.Touch(0.7f);
  EXPECT_GT(std::abs(run.Yaw() - before), 5.0f) << "the plane did not turn";
  EXPECT_TRUE(run.CardUp());
}

}  // namespace
}  // namespace contrail::test
