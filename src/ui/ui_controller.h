// SPDX-License-Identifier: MIT
#pragma once
/// The game's one screen: switches between the menu and the in-game layer,
/// keeps the score and coin labels, shows the settings and the steering
/// choice, lifts the store button above the banner, and turns the clicks of
/// the menu and popup buttons into calls on the game mode, the popups and the
/// policy consent.

#include <cstdint>
#include <string>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "engine/sprite.h"

namespace engine {
class SceneObject;
class Image;
class Text;
}  // namespace engine

namespace contrail {

class GameMode;
class AdsController;
class PopupController;
class PolicyController;
class InputController;
class SingleJoystickTouchController;

class UIController : public engine::Behaviour {
 public:
  GameMode* gameMode = nullptr;
  /// Layer of the main menu.
  engine::SceneObject* MenuGroup = nullptr;
  /// In-game layer (score, coins, steering areas).
  engine::SceneObject* GameGroup = nullptr;
  /// Shown in play only while the joystick steers.
  engine::SceneObject* JoyStick = nullptr;
  /// Held for the scene; the screen does not use it.
  engine::SceneObject* Area = nullptr;
  engine::SceneObject* AreaLeftIcon = nullptr;
  engine::SceneObject* AreaRightIcon = nullptr;
  /// Held for the scene; the screen does not use it.
  AdsController* adsResolver = nullptr;
  // Faces of the settings buttons.
  engine::SpritePtr MusicOn;
  engine::SpritePtr MusicOff;
  engine::SpritePtr SoundsOn;
  engine::SpritePtr SoundsOff;
  engine::SpritePtr VibroOn;
  engine::SpritePtr VibroOff;
  engine::Image* MusicButton = nullptr;
  engine::Image* SoundsButton = nullptr;
  engine::Image* VibroButton = nullptr;
  /// Shown while joystick steering is chosen.
  engine::Image* JoystrickInputButton = nullptr;
  /// Shown while area steering is chosen.
  engine::Image* AreaInputButton = nullptr;
  PolicyController* policyController = nullptr;
  engine::Text* ScoreLabel = nullptr;
  engine::Text* CoinsLabel = nullptr;
  /// The joystick's touch controller.
  SingleJoystickTouchController* singleJoystickTouchController = nullptr;
  /// The plane's steering input.
  contrail::InputController* InputController = nullptr;
  /// The store button of the main menu; the banner lifts its layout rectangle.
  engine::SceneObject* shopButton = nullptr;
  /// Found on the own object at creation.
  PopupController* popupController = nullptr;
  /// Where the Rate button leads when set (a desktop: the game's web page);
  /// otherwise the store's rating link.
  std::string rateWebUrl;

  /// The screen's view of the settings; the game mode stores and applies them.
  bool MusicEnabled = false;
  bool SoundsEnabled = false;
  /// Read by the game mode before it vibrates the device.
  bool VibroEnabled = false;

  // Menu and game layer.
  /// Closes the settings, shows the game layer (the joystick only when it
  /// steers) and starts a game.
  void PlayClicked();
  /// Closes every popup and shows the menu layer alone.
  void ShowMainMenu();
  void ShowGameLayer();
  void SettingsClicked();
  void CloseSettingsClicked();
  void ShowStore();
  void CloseStore();
  void LeaderBoardClicked();
  void RateButtonClicked();

  // Game over.
  void ShowGameOverScreen();
  void ShowRestartScreen();
  /// true closes the game-over popup, false opens it.
  void HideGameOverScreen(bool hide);
  void ContinueGameClicked();
  /// Closes every popup, announces GameEnded, and returns to the menu.
  void DeclineContinueClicked();
  /// The game-over popup's Watch: the game just played, on the watch screen.
  void WatchLastGameClicked();

  // Policy screen; the decisions are the policy controller's.
  void ShowPolicyScreen();
  void ClosePolicyScreen();
  void AcceptPolicyScreen();
  void RejectPolicyScreen();
  void ShowTermsAndConditions();
  void ShowPrivacyPolicy();

  // Settings and steering.
  void MusicToggled();
  void SoundsToggled();
  void VibroToggled();
  /// Hands the three switches to the game mode, which stores and applies them.
  void SaveSettings();
  /// Shows the stored settings; stores nothing.
  void UpdateSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled);
  bool IsVibroEnabled() const { return VibroEnabled; }
  void JoystickInputSelected();
  void AreaInputSelected();
  void EnableInput(bool IsEnabled);
  /// The last switch given to EnableInput (steering input on or off).
  bool IsInputEnabled() const { return inputEnabled; }

  /// Lifts the store button by the banner's height, on the first call only.
  void OnBannerHeightChanged(float height);

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(gameMode);
    v(MenuGroup);
    v(GameGroup);
    v(JoyStick);
    v(Area);
    v(AreaLeftIcon);
    v(AreaRightIcon);
    v(adsResolver);
    v(MusicButton);
    v(SoundsButton);
    v(VibroButton);
    v(JoystrickInputButton);
    v(AreaInputButton);
    v(policyController);
    v(ScoreLabel);
    v(CoinsLabel);
    v(singleJoystickTouchController);
    v(InputController);
    v(shopButton);
    v(popupController);
  }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnScoreChanged(int32_t score);
  void OnCoinsCountChanged(int32_t coins);
  void SubscribeToBus(bool isSubscribing);

  bool inputEnabled = true;

  ENGINE_COMPONENT(UIController)
};

}  // namespace contrail
