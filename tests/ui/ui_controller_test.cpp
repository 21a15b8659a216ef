// SPDX-License-Identifier: MIT
#include "ui/ui_controller.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "core/game_input_type.h"
#include "engine/application.h"
#include "engine/preferences.h"
#include "support/scene_fixture.h"
#include "ui/urls.h"
#include "ui_scene.h"

namespace contrail::test {
namespace {

// Clicks through the UI controller of a complete scene and checks what the player would see, what
// is stored and which events are heard. Clicks go in as direct method calls, while score, coins
// and banner height arrive as raised events. Most checks read the objects UiScene exposes: the
// menu and game groups, panels, buttons and labels. Tests that play must call PrepareGame before
// PlayClicked. Parameterised cases cover the two ways of steering, the number labels and the three
// settings switches.
class UiControllerTest : public SceneFixture {
 protected:
  UiControllerTest() {
    s.Build(Scene(), log);
    // The first frame lets the components start, so the tests begin with the stored settings
    // loaded and the event listeners in place.
    Frame();
  }

  engine::Preferences& Prefs() { return Runtime().GetPreferences(); }

  EventLog log;
  UiScene s;
};

// One way of steering: true for the joystick, false for the screen areas.
struct SteeringCase {
  const char* name;
  bool joystick;
};

class PlaySteeringTest : public UiControllerTest, public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(PlaySteeringTest, PlayShowsTheJoystickOnlyWhenItSteers) {
  // Stored before play begins, because PlayClicked has to choose the controls from the saved
  // value.
  GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, GetParam().joystick);
  s.gameMode->PrepareGame();
  s.ui->SettingsClicked();
  // Makes sure a popup is really up, so that the checks below show play closing it and not merely
  // finding none.
  ASSERT_TRUE(s.Panel(PopupTitle::Settings)->ActiveSelf());

  s.ui->PlayClicked();

  EXPECT_EQ(s.OpenTitles(), "");
  EXPECT_FALSE(s.Panel(PopupTitle::Settings)->ActiveSelf());
  EXPECT_FALSE(s.menuGroup->ActiveSelf());
  EXPECT_TRUE(s.gameGroup->ActiveSelf());
  // The joystick and the two area icons exclude each other: with joystick true the icons must be
  // off, with false they must be on.
  EXPECT_EQ(s.joyStick->ActiveSelf(), GetParam().joystick);
  EXPECT_EQ(s.areaLeftIcon->ActiveSelf(), !GetParam().joystick);
  EXPECT_EQ(s.areaRightIcon->ActiveSelf(), !GetParam().joystick);
  // Each steering mode shows the button that switches to the other one.
  EXPECT_EQ(s.joystickInputButton->Object().ActiveSelf(), GetParam().joystick);
  EXPECT_EQ(s.areaInputButton->Object().ActiveSelf(), !GetParam().joystick);
  EXPECT_TRUE(s.gameMode->IsGameStarted);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaySteeringTest,
                         ::testing::Values(SteeringCase{"Joystick", true}, SteeringCase{"Area", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each choice has to reach three places: the stored flag, the input of the plane and the pair of
// buttons. Selecting the joystick first and the areas second means that at least one of the two
// calls must change the state, whatever it was at the start.
TEST_F(UiControllerTest, SteeringButtonsStoreTheChoiceAndSwapEachOther) {
  s.ui->JoystickInputSelected();
  EXPECT_TRUE(GameDataRepository<GameInputType>::GetBool(GameInputType::IsJoystickInput));
  EXPECT_TRUE(s.planeInput->IsControlledWithJoystick());
  EXPECT_FALSE(s.areaInputButton->Object().ActiveSelf());

  s.ui->AreaInputSelected();
  EXPECT_FALSE(GameDataRepository<GameInputType>::GetBool(GameInputType::IsJoystickInput));
  EXPECT_FALSE(s.planeInput->IsControlledWithJoystick());
  EXPECT_TRUE(s.areaInputButton->Object().ActiveSelf());
  EXPECT_FALSE(s.joystickInputButton->Object().ActiveSelf());
}

TEST_F(UiControllerTest, ShowMainMenuClosesEveryPopupAndLeavesTheMenuAlone) {
  GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, true);
  s.gameMode->PrepareGame();
  s.ui->PlayClicked();
  // Restart is on screen and Settings waits behind it, so the return to the menu has to clear a
  // queue and not just one panel.
  s.ui->ShowRestartScreen();
  s.ui->SettingsClicked();
  ASSERT_TRUE(s.joyStick->ActiveSelf());

  s.ui->ShowMainMenu();

  EXPECT_EQ(s.OpenTitles(), "");
  EXPECT_EQ(s.VisiblePanels(), "");
  EXPECT_TRUE(s.menuGroup->ActiveSelf());
  EXPECT_FALSE(s.gameGroup->ActiveSelf());
  // The joystick was seen on before the call, so this proves that it was taken down along with the
  // game layer.
  EXPECT_FALSE(s.joyStick->ActiveSelf());
}

// A number and the exact text it must give, without separators, padding or a plus sign.
struct LabelCase {
  int32_t value;
  const char* shown;
};

class LabelTest : public UiControllerTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTest, ScoreAndCoinsShowPlainDigits) {
  auto& numbers = GameEventsSystem<GameModeEvent, int32_t>::Instance();
  // Start from another number so that a label left as it was cannot pass.
  numbers.Raise(GameModeEvent::ScoreChanged, 7);
  numbers.Raise(GameModeEvent::CoinsCountChanged, 7);
  // Both labels get the same value here, so a mix-up between them would go unnoticed; the test
  // after the table uses two different numbers for that.
  numbers.Raise(GameModeEvent::ScoreChanged, GetParam().value);
  numbers.Raise(GameModeEvent::CoinsCountChanged, GetParam().value);
  EXPECT_EQ(s.scoreLabel->text, GetParam().shown);
  EXPECT_EQ(s.coinsLabel->text, GetParam().shown);
}

// INT32_MIN is included because its positive counterpart does not fit in 32 bits, so code that
// negates the value before printing would break on it.
INSTANTIATE_TEST_SUITE_P(Numbers, LabelTest,
                         ::testing::Values(LabelCase{0, "0"}, LabelCase{-3, "-3"}, LabelCase{1234, "1234"},
                                           LabelCase{1000000, "1000000"}, LabelCase{INT32_MAX, "2147483647"},
                                           LabelCase{INT32_MIN, "-2147483648"}));

TEST_F(UiControllerTest, ScoreAndCoinsLabelsAreIndependent) {
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::CoinsCountChanged, 12);
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::ScoreChanged, 5);
  EXPECT_EQ(s.scoreLabel->text, "5");
  EXPECT_EQ(s.coinsLabel->text, "12");
}

// Describes one switch through plain function pointers, so a single test body serves all three.
// The lambdas in the table must therefore capture nothing, and they receive the controller or
// scene of the running test as an argument.
struct ToggleCase {
  const char* name;
  void (*toggle)(UIController&);
  // Reads the flag as the controller holds it, apart from the stored value under key.
  bool (*flag)(const UIController&);
  engine::Image* (*button)(const UiScene&);
  engine::SpritePtr (*on)(const UiScene&);
  engine::SpritePtr (*off)(const UiScene&);
  const char* key;
};

class ToggleTest : public UiControllerTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTest, PressingTwiceRestoresFlagAndFaceAndStoresBothTimes) {
  const ToggleCase& c = GetParam();
  // Starts with all three on, so before is true, the first press must show the off face and the
  // second the on face.
  s.ui->UpdateSettings(true, true, true);
  const bool before = c.flag(*s.ui);

  // With the store empty, a value found after the press can only have been written by that press.
  Prefs().DeleteAll();
  c.toggle(*s.ui);
  EXPECT_EQ(c.flag(*s.ui), !before);
  EXPECT_EQ(c.button(s)->sprite, c.off(s));
  // The default of -1 keeps a missing key apart from a stored 0, which means off.
  EXPECT_EQ(Prefs().GetInt(c.key, -1), 0);

  // Taking the stored value away shows that the second press stores again.
  Prefs().DeleteAll();
  c.toggle(*s.ui);
  EXPECT_EQ(c.flag(*s.ui), before);
  EXPECT_EQ(c.button(s)->sprite, c.on(s));
  EXPECT_EQ(Prefs().GetInt(c.key, -1), 1);
  // All three switches are stored together.
  for (const char* key : {"MusicOn", "SoundsOn", "VibroOn"}) EXPECT_EQ(Prefs().GetInt(key, -1), 1) << key;
}

// Each row must keep its flag, button, sprites and key from the same switch, as the test body
// cannot notice a row that mixes them.
INSTANTIATE_TEST_SUITE_P(
    Switches, ToggleTest,
    ::testing::Values(ToggleCase{"Music", [](UIController& u) { u.MusicToggled(); },
                                 [](const UIController& u) { return u.MusicEnabled; },
                                 [](const UiScene& s) { return s.musicButton; },
                                 [](const UiScene& s) { return s.musicOn; },
                                 [](const UiScene& s) { return s.musicOff; }, "MusicOn"},
                      ToggleCase{"Sounds", [](UIController& u) { u.SoundsToggled(); },
                                 [](const UIController& u) { return u.SoundsEnabled; },
                                 [](const UiScene& s) { return s.soundsButton; },
                                 [](const UiScene& s) { return s.soundsOn; },
                                 [](const UiScene& s) { return s.soundsOff; }, "SoundsOn"},
                      ToggleCase{"Vibro", [](UIController& u) { u.VibroToggled(); },
                                 [](const UIController& u) { return u.VibroEnabled; },
                                 [](const UiScene& s) { return s.vibroButton; },
                                 [](const UiScene& s) { return s.vibroOn; },
                                 [](const UiScene& s) { return s.vibroOff; }, "VibroOn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiControllerTest, UpdateSettingsShowsTheFlagsAndStoresNothing) {
  Prefs().DeleteAll();
  // Mixed values, so that a flag passed on to the wrong switch would show, at least between the
  // sounds and the other two.
  s.ui->UpdateSettings(false, true, false);

  EXPECT_FALSE(s.ui->MusicEnabled);
  EXPECT_TRUE(s.ui->SoundsEnabled);
  EXPECT_FALSE(s.ui->IsVibroEnabled());
  EXPECT_EQ(s.musicButton->sprite, s.musicOff);
  EXPECT_EQ(s.soundsButton->sprite, s.soundsOn);
  EXPECT_EQ(s.vibroButton->sprite, s.vibroOff);
  // HasKey instead of a value: even storing the right number would be wrong, since this call only
  // displays settings.
  for (const char* key : {"MusicOn", "SoundsOn", "VibroOn"}) EXPECT_FALSE(Prefs().HasKey(key)) << key;
}

TEST_F(UiControllerTest, StartUpShowsTheStoredSettings) {
  // The first launch stores everything on; the screen shows what was stored.
  EXPECT_TRUE(s.ui->MusicEnabled && s.ui->SoundsEnabled && s.ui->VibroEnabled);
  EXPECT_EQ(s.vibroButton->sprite, s.vibroOn);
}

TEST_F(UiControllerTest, TheBannerLiftsTheStoreButtonOnceByItsHeight) {
  auto& banner = GameEventsSystem<AdsEvent, float>::Instance();
  auto& rect = *s.shopButton->GetComponent<engine::RectTransform>();

  banner.Raise(AdsEvent::BannerHeightCalculated, 90.0f);
  // The lift of 90 ends at 290, so the button stood at 200 before; x stays at 30.
  EXPECT_EQ(rect.anchoredPosition, engine::Vec2(30.0f, 290.0f));

  banner.Raise(AdsEvent::BannerHeightCalculated, 90.0f);
  banner.Raise(AdsEvent::BannerHeightCalculated, 40.0f);
  // Neither a repeat nor another height moves it again. Adding each time would give 380 and then
  // 420, and following the latest height would give 240.
  EXPECT_EQ(rect.anchoredPosition, engine::Vec2(30.0f, 290.0f));
}

// Records what the decline has done by the time GameEnded is heard, and takes
// the menu down again so that a later return to the menu shows.
struct EndWatcher {
  UiScene* scene = nullptr;
  EventLog* log = nullptr;
  // Runs in the middle of the decline, so it records the popups and the menu as they are at that
  // moment, not as they end up.
  void OnGameEnded(bool value) {
    log->lines.push_back(std::string("heard GameEnded ") + (value ? "true" : "false") + " popups=[" +
                         scene->OpenTitles() + "] menu=" + (scene->menuGroup->ActiveSelf() ? "on" : "off"));
    // OnEnable only comes when an object goes from inactive to active. Without this, the second
    // return would find the menu already up and leave no line in the log.
    scene->menuGroup->SetActive(false);
  }
};

// Logs every return to the menu.
struct MenuWatcher : engine::Behaviour {
  EventLog* log = nullptr;
  void OnEnable() override {
    // The object may be enabled before anyone has set log, in which case there is nowhere to
    // write.
    if (log) log->lines.push_back("menu shown");
  }
  ENGINE_COMPONENT(MenuWatcher)
};

TEST_F(UiControllerTest, DeclineClosesEveryPopupBeforeGameEndedAndReturnsToTheMenuBeforeAndAfter) {
  s.gameMode->PrepareGame();
  s.ui->PlayClicked();
  s.gameMode->IsGameStarted = false;  // the plane has died
  s.ui->ShowGameOverScreen();
  // Settings waits behind the offer, so the decline has a second popup to close, one that was
  // never on screen.
  s.ui->SettingsClicked();
  // Added while the menu is hidden by play, so the first line it logs is a real return and not its
  // own creation.
  s.menuGroup->AddComponent<MenuWatcher>().log = &log;
  EndWatcher watcher{&s, &log};
  GameEventsSystem<GameModeEvent, bool>::Instance().Subscribe(
      GameModeEvent::GameEnded, engine::Delegate<bool>::From<&EndWatcher::OnGameEnded>(&watcher));
  // Drops the opens and the start of the game, so the list below holds the decline alone.
  log.lines.clear();

  // Closing the offer raises OnBack, and the whole return to the menu runs inside that event,
  // before this method gets on with its own work.
  s.ui->DeclineContinueClicked();

  const std::vector<std::string> expected = {
      "close GameOver",
      "OnBack GameOver",
      // The popup listener of the game mode declines at once: the return to
      // the menu closes what is still open, then shows the menu.
      "close Settings",
      "OnBack Settings",
      "menu shown",
      "GameEnded true",
      "heard GameEnded true popups=[] menu=on",
      // And the decline itself, once more.
      "menu shown",
  };
  // Compared as one list because the order is the point: both popups are gone and the menu is up
  // before GameEnded is heard. The line "GameEnded true" comes from the event log, the "heard"
  // line after it from the watcher, which subscribed later.
  EXPECT_EQ(log.lines, expected);
  EXPECT_TRUE(s.menuGroup->ActiveSelf());
  EXPECT_FALSE(s.gameGroup->ActiveSelf());
  EXPECT_EQ(s.VisiblePanels(), "");
}

TEST_F(UiControllerTest, ContinueKeepsTheGameLayerAndClosesTheOffer) {
  s.gameMode->PrepareGame();
  s.ui->PlayClicked();
  // Puts the game in the state after a crash, so that the flag being true again below can only
  // come from the continue.
  s.gameMode->IsGameStarted = false;
  s.ui->ShowGameOverScreen();

  s.ui->ContinueGameClicked();  // no advert network: the game goes on at once

  EXPECT_TRUE(s.gameMode->IsGameStarted);
  EXPECT_EQ(s.OpenTitles(), "");
  // Closing the offer here must not lead to the menu, as closing it with Back or by declining
  // does.
  EXPECT_TRUE(s.gameGroup->ActiveSelf());
  EXPECT_FALSE(s.menuGroup->ActiveSelf());
}

TEST_F(UiControllerTest, MenuButtonsOpenAndCloseTheirPopups) {
  s.ui->SettingsClicked();
  s.ui->ShowStore();
  EXPECT_EQ(s.OpenTitles(), "Settings Store");
  s.ui->CloseSettingsClicked();
  // Store was opened second and waited; closing the settings brings it on screen without another
  // call.
  EXPECT_EQ(s.VisiblePanels(), "Store");
  s.ui->CloseStore();
  // The argument says whether to hide: false opens the popup, and true, below, closes it.
  s.ui->HideGameOverScreen(false);
  EXPECT_EQ(s.OpenTitles(), "GameOver");
  s.ui->HideGameOverScreen(true);
  EXPECT_EQ(s.OpenTitles(), "");
}

TEST_F(UiControllerTest, RateOpensTheStorePageOfTheGame) {
  s.ui->RateButtonClicked();
  auto& backend = static_cast<engine::HeadlessApplicationBackend&>(Runtime().GetApplication().Backend());
  // Exactly one call, so the button must do nothing else with the application; it also guards the
  // index below.
  ASSERT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(backend.calls[0].kind, engine::AppEvent::OpenURL);
  EXPECT_EQ(backend.calls[0].argument, Urls::RateUrl);
  // The address must start with the prefix, and the length check after it makes sure that an
  // identifier follows.
  EXPECT_EQ(Urls::RateUrl.rfind("market://details?id=", 0), 0u);
  EXPECT_GT(Urls::RateUrl.size(), std::string("market://details?id=").size());
}

TEST_F(UiControllerTest, EnableInputReachesTheJoystick) {
  // Switched off first and on again after, so a getter that gave a constant answer would fail one
  // of the two checks.
  s.ui->EnableInput(false);
  EXPECT_FALSE(s.ui->IsInputEnabled());
  s.ui->EnableInput(true);
  EXPECT_TRUE(s.ui->IsInputEnabled());
}

}  // namespace
}  // namespace contrail::test
