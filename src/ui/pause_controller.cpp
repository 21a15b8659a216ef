// SPDX-License-Identifier: MIT
#include "ui/pause_controller.h"

#include <cmath>
#include <string>

#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "game/game_mode.h"
#include "sdk/local_game_services.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"

namespace contrail {

namespace {
using PopupHandler = engine::Delegate<bool, PopupTitle>;
using StartedHandler = engine::Delegate<bool>;
}  // namespace

// Keeps a pause in two fields: paused_ is true from the pause until play resumes, and
// countdownLeft_ is above zero while the resume countdown runs. OnFrame and PauseClicked lead into
// Pause, which stops game time and opens the popup. The popup's close comes back through
// OnPopupShown, which starts the countdown unless the player is quitting, and OnFrame runs it out
// and lets time move. The handlers added at start are removed in OnDestroy.
void PauseController::OnStart() {
  if (popupController)
    popupController->popupShown.Add(PopupHandler::From<&PauseController::OnPopupShown>(this));
  GameEventsSystem<GameModeEvent, bool>::Instance().Subscribe(
      GameModeEvent::GameStarted, StartedHandler::From<&PauseController::OnGameStarted>(this));
  subscribed_ = true;
  if (countdownLabel) countdownLabel->Object().SetActive(false);
  UpdatePauseButton();
}

void PauseController::OnDestroy() {
  // An object destroyed before its start has added no handlers, so there is nothing to remove.
  if (!subscribed_) return;
  subscribed_ = false;
  if (popupController)
    popupController->popupShown.Remove(PopupHandler::From<&PauseController::OnPopupShown>(this));
  GameEventsSystem<GameModeEvent, bool>::Instance().UnSubscribe(
      GameModeEvent::GameStarted, StartedHandler::From<&PauseController::OnGameStarted>(this));
}

bool PauseController::GameRuns() const { return gameMode && gameMode->IsGameStarted; }

bool PauseController::ServicesScreenOpen() const {
  return gameServices && (gameServices->IsLeaderboardOpen() || gameServices->IsAchievementsOpen());
}

bool PauseController::AnyPopupOpen() const {
  return popupController && !popupController->activePopups.empty();
}

void PauseController::OnFrame() {
  engine::Runtime& rt = engine::Runtime::Get();
  const engine::Input& input = rt.GetInput();
  const bool focused = rt.GetApplication().HasFocus();

  // A settled pause is left alone, or each frame without focus would add another pause popup.
  // Pause zeroes countdownLeft_, so the countdown block below is skipped in the same frame.
  if (!focused && GameRuns() && (!paused_ || IsCountingDown())) {
    // Looking away mid-countdown counts as looking away mid-game.
    Pause();
  }
  if (IsCountingDown()) {
    countdownLeft_ -= rt.GetTime().deltaTime;
    if (countdownLeft_ <= 0.0f) {
      countdownLeft_ = 0.0f;
      // Cleared only here, at the end, so game time stands still through the whole countdown.
      paused_ = false;
      if (countdownLabel) countdownLabel->Object().SetActive(false);
      ApplyGamePaused();
    } else {
      ShowCountdown();
    }
  }

  // The popups have had Back first: with one open it has closed it (the pause
  // popup's close starts the countdown).
  // A Back that has just closed a popup is spent.
  const bool back = input.GetKeyDown(engine::Key::Back) && closedOnFrame_ != rt.GetTime().frameCount;
  if (input.GetKeyDown(engine::Key::Pause) || back) {
    // The countdown is still a pause: pausing again brings the popup back
    // (and hides the digit), and the next resume counts down from the top.
    if (GameRuns() && (!paused_ || IsCountingDown()) && !AnyPopupOpen()) {
      Pause();
    } else if (back && asksBeforeQuitting && !GameRuns() && !paused_ && !AnyPopupOpen() &&
               !ServicesScreenOpen() && uIController && uIController->MenuGroup &&
               uIController->MenuGroup->ActiveInHierarchy()) {
      popupController->Open(PopupTitle::Quit);
    }
  }
  UpdatePauseButton();
}

void PauseController::PauseClicked() {
  // Narrower than the key in OnFrame: during the countdown paused_ is still true, so a click does
  // nothing.
  if (GameRuns() && !paused_ && !AnyPopupOpen()) Pause();
}

void PauseController::Pause() {
  // Read before countdownLeft_ is cleared, since IsCountingDown looks at nothing else.
  const bool wasCounting = IsCountingDown();
  paused_ = true;
  countdownLeft_ = 0.0f;
  if (countdownLabel) countdownLabel->Object().SetActive(false);
  ApplyGamePaused();
  // A pause out of a countdown opens the popup only if it is not already listed, because Open
  // would append a second record.
  if (popupController && (!wasCounting || !popupController->IsOpen(PopupTitle::Pause)))
    popupController->Open(PopupTitle::Pause);
  UpdatePauseButton();
}

void PauseController::ResumeClicked() {
  // The countdown hangs on the announced close, so this button and Back on the popup resume in the
  // same way.
  if (popupController) popupController->Close(PopupTitle::Pause);
}

void PauseController::OnPopupShown(bool opened, PopupTitle title) {
  if (!opened) closedOnFrame_ = engine::Runtime::Get().GetTime().frameCount;
  if (title == PopupTitle::Pause && !opened && paused_ && !quitting_) StartCountdown();
  UpdatePauseButton();
}

void PauseController::OnGameStarted(bool) { UpdatePauseButton(); }

void PauseController::StartCountdown() {
  // With the defaults this is 1.0 * 3 = 3 seconds. Both factors must be above zero, or
  // IsCountingDown stays false and OnFrame never clears paused_.
  countdownLeft_ = countdownStep * static_cast<float>(countdownFrom);
  // A countdown broken off at 3 leaves 3 here with the label hidden. Without the reset the next
  // one would take 3 as already shown and keep the label off.
  shownNumber_ = 0;
  ShowCountdown();
}

void PauseController::ShowCountdown() {
  // Rounding up keeps each number for a full step: with a step of 1, 2.4 seconds left shows 3 and
  // 1.9 shows 2. The small subtraction absorbs float error at a boundary: 2.00005 becomes 1.99995
  // and shows 2, not 3.
  const int number = static_cast<int>(std::ceil(countdownLeft_ / countdownStep - 1e-4f));
  if (!countdownLabel || number == shownNumber_) return;
  shownNumber_ = number;
  countdownLabel->text = std::to_string(number);
  countdownLabel->Object().SetActive(true);
}

void PauseController::QuitToMenuClicked() {
  if (!paused_ || !gameMode) return;
  // Game time moves again at once: the menu is no paused game.
  paused_ = false;
  countdownLeft_ = 0.0f;
  if (countdownLabel) countdownLabel->Object().SetActive(false);
  ApplyGamePaused();
  // Tells OnPopupShown that a pause popup closed during the next two calls is no resume, so no
  // countdown starts over the menu.
  quitting_ = true;
  gameMode->EndGameWithoutOffer();
  if (uIController) uIController->DeclineContinueClicked();
  quitting_ = false;
  UpdatePauseButton();
}

void PauseController::QuitClicked() { engine::Runtime::Get().GetApplication().Quit(); }

void PauseController::CancelQuitClicked() {
  if (popupController) popupController->Close(PopupTitle::Quit);
}

void PauseController::ApplyGamePaused() {
  // This component and PopupController both run while the game is paused, so the countdown and
  // Back keep working.
  Object().GetScene().SetGamePaused(paused_);
  // The engine's hum holds while the game does; music and the interface play on.
  if (SoundManager* sound = SoundManager::instance; sound && sound->engineSource) {
    if (paused_)
      sound->engineSource->Pause();
    else
      sound->engineSource->UnPause();
  }
}

void PauseController::UpdatePauseButton() {
  if (!pauseButton) return;
  const bool show = GameRuns() && !paused_ && !AnyPopupOpen();
  // Runs every frame, so the object is touched only when its state has to change.
  if (pauseButton->ActiveSelf() != show) pauseButton->SetActive(show);
}

}  // namespace contrail
