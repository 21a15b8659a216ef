#include "ui/ui_controller.h"

#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/scene_object.h"
#include "flight/input_controller.h"
#include "flight/single_joystick_touch_controller.h"
#include "game/game_mode.h"
#include "ui/popup_controller.h"

namespace contrail {

namespace {
void SetActive(engine::SceneObject* obj, bool active) {
  if (obj) obj->SetActive(active);
}
}  // namespace

void UIController::OnCreate() { popupController = Object().GetComponent<PopupController>(); }

void UIController::PlayClicked() {
  if (popupController) popupController->Close(PopupTitle::Settings);
  SetActive(MenuGroup, false);
  SetActive(GameGroup, true);
  if (InputController && InputController->IsControlledWithJoystick()) SetActive(JoyStick, true);
  if (gameMode) gameMode->StartGame();
}

void UIController::ShowMainMenu() {
  if (popupController) popupController->CloseAll();
  SetActive(MenuGroup, true);
  SetActive(GameGroup, false);
  SetActive(JoyStick, false);
}

void UIController::ShowGameLayer() { SetActive(GameGroup, true); }

void UIController::SettingsClicked() {
  if (popupController) popupController->Open(PopupTitle::Settings);
}

void UIController::CloseSettingsClicked() {
  if (popupController) popupController->Close(PopupTitle::Settings);
}

void UIController::ShowStore() {
  if (popupController) popupController->Open(PopupTitle::Store);
}

void UIController::CloseStore() {
  if (popupController) popupController->Close(PopupTitle::Store);
}

void UIController::ShowGameOverScreen() {
  if (popupController) popupController->Open(PopupTitle::GameOver);
}

void UIController::ShowRestartScreen() {
  if (popupController) popupController->Open(PopupTitle::Restart);
}

void UIController::HideGameOverScreen(bool hide) {
  if (!popupController) return;
  if (hide)
    popupController->Close(PopupTitle::GameOver);
  else
    popupController->Open(PopupTitle::GameOver);
}

void UIController::ContinueGameClicked() {
  if (gameMode) gameMode->ContinueGameRequested();
}

void UIController::DeclineContinueClicked() {
  if (popupController) popupController->CloseAll();
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameEnded, true);
  if (gameMode) gameMode->DeclinedContinue();
}

void UIController::MusicToggled() {
  MusicEnabled = !MusicEnabled;
  SaveSettings();
}

void UIController::SoundsToggled() {
  SoundsEnabled = !SoundsEnabled;
  SaveSettings();
}

void UIController::VibroToggled() {
  VibroEnabled = !VibroEnabled;
  SaveSettings();
}

void UIController::SaveSettings() {
  if (gameMode) gameMode->UpdatedSettings(MusicEnabled, SoundsEnabled, VibroEnabled);
}

void UIController::UpdateSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled) {
  SoundsEnabled = soundsEnabled;
  MusicEnabled = musicEnabled;
  VibroEnabled = vibroEnabled;
}

void UIController::JoystickInputSelected() {
  SetActive(AreaLeftIcon, false);
  SetActive(AreaRightIcon, false);
  if (gameMode) gameMode->JoystickInputSelected();
}

void UIController::AreaInputSelected() {
  SetActive(AreaLeftIcon, true);
  SetActive(AreaRightIcon, true);
  if (gameMode) gameMode->AreaInputSelected();
}

void UIController::EnableInput(bool IsEnabled) {
  inputEnabled = IsEnabled;
  if (singleJoystickTouchController) singleJoystickTouchController->EnableInput(IsEnabled);
}

}  // namespace contrail
