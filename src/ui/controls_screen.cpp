// SPDX-License-Identifier: MIT
#include "ui/controls_screen.h"

#include <string>

#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "ui/menu_navigator.h"
#include "ui/popup_controller.h"

namespace contrail {

namespace {

engine::ControlBindings& Bindings() { return engine::Runtime::Get().GetInput().Bindings(); }

// Joins the filled key slots: "A" and "Left" give "A / Left", while "A" and an empty slot give
// just "A". When no slot is filled, the "none" text stands in.
std::string KeysText(const engine::ControlBindings::Binding& b) {
  std::string text;
  for (const std::string& k : b.keys)
    if (!k.empty()) text += (text.empty() ? "" : " / ") + k;
  return text.empty() ? engine::TextOf("controls.none") : text;
}

}  // namespace

// Loads the stored bindings before Show, so the first labels already carry them. The popup
// controller subscribed to is remembered in backSource_, so that OnDestroy unsubscribes from that
// same one.
void ControlsScreen::OnStart() {
  Bindings().Load(engine::Runtime::Get().GetPreferences());
  if (popupController) {
    backSource_ = popupController;
    backSource_->backOnControls.Add(engine::Delegate<>::From<&ControlsScreen::OnBack>(this));
  }
  Show();
}

void ControlsScreen::OnDestroy() {
  if (backSource_)
    backSource_->backOnControls.Remove(engine::Delegate<>::From<&ControlsScreen::OnBack>(this));
  backSource_ = nullptr;
}

void ControlsScreen::OnBack() {
  // A controller's Back (B) may be the button being chosen: it is taken below.
  if (choosing_ && choosingButton_) return;
  if (choosing_) {
    StopChoosing();
    Show();
    return;
  }
  Close();
}

void ControlsScreen::Open() {
  if (!popupController) return;
  popupController->Close(PopupTitle::Settings);
  popupController->Open(PopupTitle::Controls);
  Show();
}

// The choice is dropped before the null check, so the navigator is released even without a popup
// controller.
void ControlsScreen::Close() {
  StopChoosing();
  if (!popupController) return;
  popupController->Close(PopupTitle::Controls);
  popupController->Open(PopupTitle::Settings);
}

void ControlsScreen::ResetToDefaults() {
  // Ends a pending choice first; otherwise the next key pressed would be bound over the fresh
  // defaults.
  StopChoosing();
  Bindings().ResetToDefaults();
  Bindings().Save(engine::Runtime::Get().GetPreferences());
  Show();
}

// Starting a choice while another is waiting simply moves the wait to the new action; the earlier
// action keeps its binding.
void ControlsScreen::ChooseKey(engine::ControlAction action) {
  choosing_ = true;
  choosingButton_ = false;
  action_ = action;
  // OnFrame reads no input until a later frame: a choice asked for in frame 500 is first answered
  // in frame 501.
  choiceFrame_ = engine::Runtime::Get().GetTime().frameCount;
  if (navigator) navigator->suspended = true;
  Show();
}

void ControlsScreen::ChooseButton(engine::ControlAction action) {
  // ChooseKey does the shared setup but clears choosingButton_, so the flag must be set after it.
  // The second Show then replaces the key prompt with the button prompt.
  ChooseKey(action);
  choosingButton_ = true;
  Show();
}

// Does not redraw, so a caller that stays on the screen follows it with Show. action_ and
// choosingButton_ keep their old values, which count only while choosing_ is set.
void ControlsScreen::StopChoosing() {
  choosing_ = false;
  if (navigator) navigator->suspended = false;
}

void ControlsScreen::OnFrame() {
  if (!choosing_) return;
  if (!popupController || !popupController->IsOpen(PopupTitle::Controls)) {
    // Closed while waiting (Back): nothing is changed.
    StopChoosing();
    Show();
    return;
  }
  engine::Runtime& rt = engine::Runtime::Get();
  // The press that asked for the choice is not the choice.
  if (rt.GetTime().frameCount <= choiceFrame_) return;
  const engine::Input& input = rt.GetInput();
  const std::string& pressed = choosingButton_ ? input.RawButtonDown() : input.RawKeyDown();
  // Escape cancels the choice rather than becoming it.
  if (input.RawKeyDown() == "Escape") {
    // The test reads the keyboard in both modes, so Escape also cancels a wait for a controller
    // button.
    StopChoosing();
    Show();
    return;
  }
  if (pressed.empty()) return;
  // A new key replaces the action's whole key set: slot 0 takes it and slot 1 is emptied, so "A /
  // Left" becomes "K" after pressing K.
  if (choosingButton_)
    Bindings().BindButton(action_, pressed);
  else
    Bindings().BindKey(action_, 0, pressed), Bindings().BindKey(action_, 1, "");
  Bindings().Save(rt.GetPreferences());
  StopChoosing();
  Show();
}

// Redraws every row from the bindings. The loop index is both the action's enum value and its
// place in the label arrays, so these must share one order. Only the waiting half of the waiting
// row shows a prompt.
void ControlsScreen::Show() {
  for (size_t i = 0; i < engine::kControlActionCount; ++i) {
    const auto action = static_cast<engine::ControlAction>(i);
    const auto& b = Bindings().Get(action);
    const bool waiting = choosing_ && action == action_;
    if (keyLabels[i])
      keyLabels[i]->text = waiting && !choosingButton_ ? engine::TextOf("controls.press_key") : KeysText(b);
    if (buttonLabels[i])
      buttonLabels[i]->text = waiting && choosingButton_
                                  ? engine::TextOf("controls.press_button")
                                  : (b.button.empty() ? engine::TextOf("controls.none")
                                                      : engine::ControlBindings::ButtonLabel(b.button));
  }
}

void ControlChoice::Choose() {
  if (!screen) return;
  if (controllerButton)
    screen->ChooseButton(action);
  else
    screen->ChooseKey(action);
}

}  // namespace contrail
