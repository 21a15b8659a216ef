// SPDX-License-Identifier: MIT
#pragma once
/// The controls screen: each action (steer left, steer right, pause, back,
/// screenshot, fullscreen) with its keys and its controller button, each
/// changed by pressing the new one after choosing it, and a reset to the
/// defaults. The bindings live in the input's one table and in the preferences.

#include <array>
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/control_bindings.h"
#include "engine/reference_visitor.h"

namespace engine {
class Text;
}  // namespace engine

namespace contrail {

class PopupController;
class MenuNavigator;

class ControlsScreen : public engine::Behaviour {
 public:
  PopupController* popupController = nullptr;
  /// Held back while a key is being chosen, so the key chosen moves nothing.
  MenuNavigator* navigator = nullptr;
  /// Per action: the text of its keys' button and of its controller button.
  std::array<engine::Text*, engine::kControlActionCount> keyLabels{};
  std::array<engine::Text*, engine::kControlActionCount> buttonLabels{};

  /// From the settings: shows this screen instead.
  void Open();
  /// Back to the settings.
  void Close();
  void ResetToDefaults();
  /// Waits for the next key (or controller button) for `action`.
  void ChooseKey(engine::ControlAction action);
  void ChooseButton(engine::ControlAction action);

  bool IsChoosing() const { return choosing_; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(popupController);
    v(navigator);
    v(backSource_);
    for (auto*& t : keyLabels) v(t);
    for (auto*& t : buttonLabels) v(t);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  /// Back on the screen: cancels a key being chosen, else back to the settings.
  void OnBack();
  void Show();
  void StopChoosing();

  bool choosing_ = false;
  bool choosingButton_ = false;
  PopupController* backSource_ = nullptr;
  engine::ControlAction action_ = engine::ControlAction::SteerLeft;
  uint64_t choiceFrame_ = 0;

  ENGINE_COMPONENT(ControlsScreen)
};

/// On each row's key (or controller) button: asks the screen to wait for the
/// new key of its action.
class ControlChoice : public engine::Behaviour {
 public:
  ControlsScreen* screen = nullptr;
  engine::ControlAction action = engine::ControlAction::SteerLeft;
  /// A controller button rather than a key.
  bool controllerButton = false;

  void Choose();

  void VisitReferences(engine::ReferenceVisitor& v) override { v(screen); }

  ENGINE_COMPONENT(ControlChoice)
};

}  // namespace contrail
