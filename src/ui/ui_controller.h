#pragma once
/// The game's one screen: switches between the menu and the in-game layer,
/// shows the settings and the steering choice, and turns the clicks of the
/// menu and popup buttons into calls on the game mode and the popups.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class GameMode;
class AdsController;
class PopupController;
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
  engine::SceneObject* Area = nullptr;
  engine::SceneObject* AreaLeftIcon = nullptr;
  engine::SceneObject* AreaRightIcon = nullptr;
  AdsController* adsResolver = nullptr;
  /// The joystick's touch controller.
  SingleJoystickTouchController* singleJoystickTouchController = nullptr;
  /// The plane's steering input.
  contrail::InputController* InputController = nullptr;
  /// Found on the own object at creation.
  PopupController* popupController = nullptr;

  /// The screen's view of the settings; the game mode stores and applies them.
  bool MusicEnabled = false;
  bool SoundsEnabled = false;
  bool VibroEnabled = false;

  // Menu and game layer.
  void PlayClicked();
  void ShowMainMenu();
  void ShowGameLayer();
  void SettingsClicked();
  void CloseSettingsClicked();
  void ShowStore();
  void CloseStore();

  // Game over.
  void ShowGameOverScreen();
  void ShowRestartScreen();
  void HideGameOverScreen(bool hide);
  void ContinueGameClicked();
  void DeclineContinueClicked();

  // Settings and steering.
  void MusicToggled();
  void SoundsToggled();
  void VibroToggled();
  void SaveSettings();
  /// Shows the stored settings; stores nothing.
  void UpdateSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled);
  bool IsVibroEnabled() const { return VibroEnabled; }
  void JoystickInputSelected();
  void AreaInputSelected();
  void EnableInput(bool IsEnabled);
  /// The last switch given to EnableInput (steering input on or off).
  bool IsInputEnabled() const { return inputEnabled; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(gameMode);
    v(MenuGroup);
    v(GameGroup);
    v(JoyStick);
    v(Area);
    v(AreaLeftIcon);
    v(AreaRightIcon);
    v(adsResolver);
    v(singleJoystickTouchController);
    v(InputController);
    v(popupController);
  }

 protected:
  void OnCreate() override;

 private:
  bool inputEnabled = true;

  ENGINE_COMPONENT(UIController)
};

}  // namespace contrail
