// SPDX-License-Identifier: MIT
// The game's flow: first launch, start, game over, continue, decline and the
// ways back to the menu.

#include "engine/input.h"
#include "engine/preferences.h"
#include "game_scene.h"

namespace contrail::test {
namespace {

// Follows a game from stored settings through menu, play and death to each way on: continue,
// decline, a skipped video or the back key. Tests act through the same calls as the buttons, let
// time pass with Advance, and steer a fake rewarded video whose ready flag at the moment of death
// decides between the GameOver and Restart popups. InMenu gathers the conditions of a proper
// return, so the different routes are held to one result. SetUp builds the scene, while
// GameLaunchTest leaves that to the test, because preferences must be stored before the build
// reads them.
class GameFlowTest : public GameScene {
 public:
  bool InMenu() {
    return !gameMode->IsGameStarted && plane->ActiveSelf() && menuGroup->ActiveSelf() &&
           !gameGroup->ActiveSelf() && popups->activePopups.empty() && gameMode->SurviveTime == 0.0f;
  }

 protected:
  void SetUp() override {
    Build();
    bus.Listen();
  }
  // Deals exactly the health that is left, so it kills whatever the default health is.
  void Die() { planeCharacter->DealDamage(planeCharacter->currentHealth); }
};

TEST_F(GameFlowTest, FirstLaunchStoresTheSwitchesOnAndAreaSteering) {
  auto& prefs = Runtime().GetPreferences();
  EXPECT_EQ(prefs.GetInt("IsFirstLaunch"), 1);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs.GetInt("IsJoystickInput", -1), 0);
  EXPECT_EQ(prefs.GetInt("MusicOn"), 1);
  EXPECT_EQ(prefs.GetInt("SoundsOn"), 1);
  EXPECT_EQ(prefs.GetInt("VibroOn"), 1);
  EXPECT_TRUE(ui->MusicEnabled && ui->SoundsEnabled && ui->VibroEnabled);
  EXPECT_EQ(music->Volume(), 1.0f);
}

using GameLaunchTest = GameScene;

TEST_F(GameLaunchTest, StoredSwitchesReadOnOnlyAtExactlyOne) {
  // A later launch keeps what is stored, and 5 is not "on".
  auto& prefs = Runtime().GetPreferences();
  // Any stored value other than 0 is enough here to count as launched before, so the 5 stays and
  // the first-launch defaults do not overwrite the switches.
  prefs.SetInt("IsFirstLaunch", 5);
  prefs.SetInt("MusicOn", 5);
  prefs.SetInt("SoundsOn", 1);
  prefs.SetInt("VibroOn", 0);
  prefs.SetInt("IsJoystickInput", 1);
  Build();
  EXPECT_EQ(prefs.GetInt("IsFirstLaunch"), 5);
  // The 5 reads as off and is then written back as 0, so the stored value agrees with the switch
  // shown.
  EXPECT_EQ(prefs.GetInt("MusicOn"), 0);
  EXPECT_EQ(prefs.GetInt("IsJoystickInput"), 1);
  EXPECT_FALSE(ui->MusicEnabled);
  EXPECT_TRUE(ui->SoundsEnabled);
  EXPECT_FALSE(ui->VibroEnabled);
  EXPECT_EQ(music->Volume(), 0.0f);
}

TEST_F(GameFlowTest, StartGameRunsTheGame) {
  Play();
  EXPECT_TRUE(gameMode->IsGameStarted);
  EXPECT_TRUE(planeCollider->Enabled());
  EXPECT_TRUE(spawner->IsSpawnEnabled());
  EXPECT_TRUE(ui->IsInputEnabled());
  EXPECT_EQ(bus.Count("GameStarted"), 1u);
  EXPECT_EQ(OneShotCount("start"), 1u);
}

TEST_F(GameFlowTest, MenuKeepsThePlaneColliderOff) {
  gameMode->PrepareGame();
  EXPECT_FALSE(planeCollider->Enabled());
  EXPECT_TRUE(menuGroup->ActiveSelf());
  // Preparing the game again must not attach the plane's collision listener a second time, or each
  // contact would be handled twice.
  EXPECT_EQ(planeCharacter->CollisionDispatcher.Count(), 1u);
}

TEST_F(GameFlowTest, ScoreIsRaisedEveryFrameTruncated) {
  Advance(1.0f, 0.25f);  // no game yet: nothing counts
  EXPECT_EQ(bus.Count("ScoreChanged"), 0u);
  Play();
  bus.lines.clear();
  Advance(2.75f, 0.25f);
  Frame(0.125f);  // 2.875 s
  // 2.75 s in frames of 0.25 s makes 11 events, and the extra 0.125 s frame makes the twelfth. At
  // 2.875 s the score is still 2.
  ASSERT_EQ(bus.Count("ScoreChanged"), 12u);
  EXPECT_EQ(bus.lines.back(), "ScoreChanged 2");
  EXPECT_EQ(bus.lines[bus.lines.size() - 2], "ScoreChanged 2");  // unchanged value still raised
  Frame(0.125f);                                                 // 3.0 s
  EXPECT_EQ(bus.lines.back(), "ScoreChanged 3");
}

TEST_F(GameFlowTest, DeathWithoutVideoOpensRestartAndPostsWholeSeconds) {
  Play();
  Advance(42.75f, 0.25f);
  Die();
  EXPECT_FALSE(gameMode->IsGameStarted);
  EXPECT_FALSE(plane->ActiveSelf());
  EXPECT_FALSE(spawner->IsSpawnEnabled());
  EXPECT_FALSE(ui->IsInputEnabled());
  EXPECT_TRUE(popups->IsOpen(PopupTitle::Restart));
  EXPECT_FALSE(popups->IsOpen(PopupTitle::GameOver));
  // 42.75 s is posted as 42: the fraction is cut off, not rounded.
  EXPECT_EQ(achievements->survived, std::vector<int32_t>{42});
}

TEST_F(GameFlowTest, ContinueThroughVideoKeepsSurviveTime) {
  rewarded->ready = true;
  Play();
  Advance(42.75f, 0.25f);
  Die();
  ASSERT_TRUE(popups->IsOpen(PopupTitle::GameOver));
  // Moved away from the origin so that the reset of the position on continuing can be seen.
  plane->GetTransform().SetPosition(engine::Vec3(30, 0, 40));

  ui->ContinueGameClicked();
  EXPECT_EQ(rewarded->shows, 1);
  EXPECT_FALSE(gameMode->IsGameStarted);  // watching
  // The game resumes only when the video reports its end; the click on continue merely started it.
  rewarded->Finish();

  EXPECT_TRUE(gameMode->IsGameStarted);
  EXPECT_TRUE(plane->ActiveSelf());
  EXPECT_EQ(plane->GetTransform().Position(), engine::Vec3(0.0f));
  EXPECT_EQ(planeCharacter->currentHealth, planeCharacter->defaultHealth);
  EXPECT_FALSE(popups->IsOpen(PopupTitle::GameOver));
  EXPECT_EQ(bus.Count("GameStarted"), 1u);  // not raised again
  EXPECT_EQ(gameMode->SurviveTime, 42.75f);

  Advance(7.5f, 0.25f);
  Die();
  // The second figure is the total across the continue, 42.75 + 7.5 = 50.25, cut to 50, and not
  // just the time since the plane came back.
  EXPECT_EQ(achievements->survived, (std::vector<int32_t>{42, 50}));
}

TEST_F(GameFlowTest, ContinueWhenVideoWentAwayContinuesAtOnce) {
  rewarded->ready = true;
  Play();
  Die();
  // The video was ready at death but is gone at the click, so nothing can be shown and the player
  // continues without it.
  rewarded->ready = false;
  ui->ContinueGameClicked();
  EXPECT_EQ(rewarded->shows, 0);
  EXPECT_TRUE(gameMode->IsGameStarted);
}

TEST_F(GameFlowTest, DeclineReturnsToMenuAndUnlocksInputHalfASecondLater) {
  rewarded->ready = true;
  Play();
  engine::SceneObject* missile = Spawn(GameplayObjectType::Missile_1);
  Advance(5.0f);
  Die();

  // The popup's close already returned to the menu when GameEnded is heard.
  struct Probe {
    GameFlowTest* t;
    bool menuAtGameEnded = false;
    // Taken inside the event, because checking after the click could not tell whether the menu
    // came before or after GameEnded.
    void OnEnded(bool) { menuAtGameEnded = t->InMenu(); }
  } probe{this};
  GameEventsSystem<GameModeEvent, bool>::Instance().Subscribe(
      GameModeEvent::GameEnded, engine::Delegate<bool>::From<&Probe::OnEnded>(&probe));
  ui->DeclineContinueClicked();
  EXPECT_TRUE(probe.menuAtGameEnded);
  EXPECT_TRUE(InMenu());
  EXPECT_FALSE(IsOut(missile, GameplayObjectType::Missile_1));
  EXPECT_EQ(bus.Count("GameEnded"), 1u);
  EXPECT_FALSE(ui->IsInputEnabled());
  // Together the two advances bracket the half second: input is still locked after 0.45 s and open
  // after 0.55 s.
  Advance(0.45f);
  EXPECT_FALSE(ui->IsInputEnabled());
  Advance(0.1f);
  EXPECT_TRUE(ui->IsInputEnabled());
  EXPECT_TRUE(gameMode->TouchesEnabled);
}

TEST_F(GameFlowTest, SkippedVideoReturnsToMenu) {
  rewarded->ready = true;
  Play();
  Die();
  ui->ContinueGameClicked();
  rewarded->Skip();
  EXPECT_TRUE(InMenu());
  // Skipping leads to the same menu state as declining, but without the GameEnded event.
  EXPECT_EQ(bus.Count("GameEnded"), 0u);
}

TEST_F(GameFlowTest, BackOnGameOverReturnsToMenuWithoutGameEnded) {
  rewarded->ready = true;
  Play();
  Die();
  Runtime().GetInput().Headless()->PressKey(engine::Key::Back);
  Frame();
  EXPECT_TRUE(InMenu());
  EXPECT_EQ(bus.Count("GameEnded"), 0u);
}

TEST_F(GameFlowTest, BackOnRestartAlsoReturnsToMenu) {
  Play();
  Die();
  ASSERT_TRUE(popups->IsOpen(PopupTitle::Restart));
  popups->Close();
  EXPECT_TRUE(InMenu());
  EXPECT_TRUE(plane->ActiveSelf());
}

TEST_F(GameFlowTest, ContinuedPlaneIsProtectedForThreeSeconds) {
  // With a single point of health, one blow getting through the protection would end the game, so
  // the checks below cannot pass by luck.
  planeCharacter->defaultHealth = 1;
  rewarded->ready = true;
  Play();
  Die();
  ui->ContinueGameClicked();
  rewarded->Finish();
  engine::SceneObject* missile = Spawn(GameplayObjectType::Missile_1);
  EXPECT_FALSE(planeCharacter->IsCollisionEnabled);
  gameMode->OnCollision(missile, plane);
  EXPECT_EQ(planeCharacter->currentHealth, 1);
  EXPECT_TRUE(gameMode->IsGameStarted);
  Advance(3.05f);
  EXPECT_TRUE(planeCharacter->IsCollisionEnabled);
}

TEST_F(GameFlowTest, ProtectionEndingAfterAResetLeavesTheResetAlone) {
  rewarded->ready = true;
  Play();
  Die();
  ui->ContinueGameClicked();
  rewarded->Finish();
  // The ticket names this particular window. The reset makes it out of date, so ending it later
  // must not switch collisions back on while another window is holding them off.
  const uint32_t ticket = planeCharacter->BeginProtection();
  planeCharacter->ResetDefault();
  planeCharacter->IsCollisionEnabled = false;  // someone else's window
  planeCharacter->EndProtection(ticket);
  EXPECT_FALSE(planeCharacter->IsCollisionEnabled);
}

TEST_F(GameFlowTest, SteeringChoiceIsStored) {
  gameMode->JoystickInputSelected();
  EXPECT_EQ(Runtime().GetPreferences().GetInt("IsJoystickInput"), 1);
  // Because showing the choice calls back into the code that stores it, showing the wrong one here
  // would overwrite the stored 1 with 0.
  gameMode->PrepareGame();  // shows the stored choice, which calls back
  EXPECT_EQ(Runtime().GetPreferences().GetInt("IsJoystickInput"), 1);
  ui->AreaInputSelected();
  EXPECT_EQ(Runtime().GetPreferences().GetInt("IsJoystickInput"), 0);
}

}  // namespace
}  // namespace contrail::test
