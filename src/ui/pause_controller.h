// SPDX-License-Identifier: MIT
#pragma once
/// Stops game time during play and starts it again: the pause key, the
/// on-screen pause button, Back and a lost window focus open the pause popup;
/// resuming counts 3-2-1 first, so the player's hands are back in place;
/// quitting ends the game as a death followed by a declined continue would.
/// On a desktop, Back on the bare main menu asks whether to quit.

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "ui/popup_title.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace sdk {
class LocalGameServices;
}

namespace contrail {

class GameMode;
class UIController;
class PopupController;

class PauseController : public engine::Behaviour {
 public:
  GameMode* gameMode = nullptr;
  UIController* uIController = nullptr;
  PopupController* popupController = nullptr;
  /// The play screen's pause button: shown only while a game runs unpaused.
  engine::SceneObject* pauseButton = nullptr;
  /// Shows the resume countdown; hidden otherwise.
  engine::Text* countdownLabel = nullptr;
  /// Seconds each number of the countdown stays up.
  float countdownStep = 1.0f;
  /// Numbers counted down before play moves again.
  int countdownFrom = 3;
  /// Back on the bare main menu asks "Quit Contrail?" (a desktop) instead of
  /// doing nothing (a phone).
  bool asksBeforeQuitting = false;
  /// The game-services screens drawn over the menu: Back closes them (see
  /// MenuNavigator) and asks nothing.
  sdk::LocalGameServices* gameServices = nullptr;

  /// Pauses a running game and opens the pause popup; nothing otherwise.
  void PauseClicked();
  /// Closes the pause popup, which starts the countdown.
  void ResumeClicked();
  /// Ends the paused game and goes to the menu.
  void QuitToMenuClicked();
  void QuitClicked();
  void CancelQuitClicked();

  bool IsPaused() const { return paused_; }
  bool IsCountingDown() const { return countdownLeft_ > 0.0f; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(gameMode);
    v(uIController);
    v(popupController);
    v(pauseButton);
    v(countdownLabel);
    v(gameServices);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void OnPopupShown(bool opened, PopupTitle title);
  void OnGameStarted(bool started);
  bool GameRuns() const;
  bool AnyPopupOpen() const;
  bool ServicesScreenOpen() const;
  void Pause();
  void StartCountdown();
  void ShowCountdown();
  /// Game time stands still while paused or while the window has no focus.
  void ApplyGamePaused();
  void UpdatePauseButton();

  bool paused_ = false;
  bool quitting_ = false;
  float countdownLeft_ = 0.0f;
  int shownNumber_ = 0;
  bool subscribed_ = false;
  uint64_t closedOnFrame_ = 0;

  ENGINE_COMPONENT(PauseController)
};

}  // namespace contrail
