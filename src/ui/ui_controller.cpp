// SPDX-License-Identifier: MIT
#include "ui/ui_controller.h"

#include <charconv>
#include <string_view>

#include "core/game_events_system.h"
#include "engine/application.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "flight/input_controller.h"
#include "flight/single_joystick_touch_controller.h"
#include "game/game_mode.h"
#include "services/play_games.h"
#include "ui/policy_controller.h"
#include "ui/popup_controller.h"
#include "ui/urls.h"

namespace contrail {

namespace {

// An unassigned reference is skipped, so a scene that leaves out a layer still gets the rest of
// the caller's steps.
void SetActive(engine::SceneObject* obj, bool active) {
  if (obj) obj->SetActive(active);
}

// Switches the whole object that carries the image, not just the drawing of the image.
void SetActive(engine::Image* image, bool active) {
  if (image) image->Object().SetActive(active);
}

// A setting's glyph, and beside it the word for its state: a crossed note
// alone is easy to misread at a glance.
void ShowSprite(engine::Image* button, bool on, const engine::SpritePtr& onFace,
                const engine::SpritePtr& offFace) {
  // The callers have already changed their flag by now, so without a button the setting still
  // takes effect and only its picture is missing.
  if (!button) return;
  button->sprite = on ? onFace : offFace;
  // The word is optional: a button with no child named "State", or a child with no Text, changes
  // its face alone. The text is set by key rather than as a literal word.
  if (engine::SceneObject* state = button->Object().FindChild("State"))
    if (auto* text = state->GetComponent<engine::Text>())
      engine::SetTextKey(*text, on ? "settings.on" : "settings.off");
}

// Plain decimal digits with a leading minus and no grouping, as "{0}" prints an
// integer. The score arrives every frame, so the label is rewritten only when
// the number changes, and then into the label's own buffer.
void ShowNumber(engine::Text* label, int32_t value) {
  // The longest int32_t, -2147483648, takes 11 characters, so 16 always suffice and the
  // conversion's error code needs no check.
  if (!label) return;
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  // to_chars writes no terminating zero, so the length has to come from the end pointer: 120
  // leaves it three past the start and gives a view of "120".
  const std::string_view text(digits, static_cast<size_t>(result.ptr - digits));
  if (label->text != text) label->text.assign(text);
}

}  // namespace

void UIController::OnCreate() {
  // The lookup replaces whatever the field held before. It may find nothing, which is why each use
  // of popupController below tests it first.
  popupController = Object().GetComponent<PopupController>();
  SubscribeToBus(true);
}

void UIController::OnDestroy() {
  // The channels outlive the scene; they must not call into a dead screen.
  SubscribeToBus(false);
}

// One list serves both directions: OnCreate passes true and OnDestroy false, with delegates built
// from the same method and object. A handler added here is therefore also removed when the screen
// goes.
void UIController::SubscribeToBus(bool isSubscribing) {
  auto& numbers = GameEventsSystem<GameModeEvent, int32_t>::Instance();
  numbers.Subscribe(GameModeEvent::ScoreChanged,
                    engine::Delegate<int32_t>::From<&UIController::OnScoreChanged>(this), isSubscribing);
  numbers.Subscribe(GameModeEvent::CoinsCountChanged,
                    engine::Delegate<int32_t>::From<&UIController::OnCoinsCountChanged>(this), isSubscribing);
  auto& ads = GameEventsSystem<AdsEvent, float>::Instance();
  // Once the banner has lifted the button this handler is gone, and removing it again does nothing.
  ads.Subscribe(AdsEvent::BannerHeightCalculated,
                engine::Delegate<float>::From<&UIController::OnBannerHeightChanged>(this), isSubscribing);
}

void UIController::OnScoreChanged(int32_t score) { ShowNumber(ScoreLabel, score); }

void UIController::OnCoinsCountChanged(int32_t coins) { ShowNumber(CoinsLabel, coins); }

// The height is added to the present position, not set, so running twice would lift twice: from y
// = 40 a banner of 50 gives 90, then 140. Dropping the subscription at the end keeps later events
// from adding to it.
void UIController::OnBannerHeightChanged(float height) {
  if (shopButton) {
    if (auto* rect = shopButton->GetComponent<engine::RectTransform>()) {
      rect->anchoredPosition.y += height;
    } else {
      engine::LogError("UIController: shopButton {} has no RectTransform", shopButton->Name());
    }
  }
  // Reached on the failing paths too, so a missing button or RectTransform uses up the event just
  // as a successful lift does, and the error is not logged again for each later event.
  GameEventsSystem<AdsEvent, float>::Instance().UnSubscribe(
      AdsEvent::BannerHeightCalculated,
      engine::Delegate<float>::From<&UIController::OnBannerHeightChanged>(this));
}

// ---------------------------------------------------------------------------
// Menu and game layer

void UIController::PlayClicked() {
  // Only the settings popup is closed here; ShowMainMenu is the one that clears them all.
  if (popupController) popupController->Close(PopupTitle::Settings);
  SetActive(MenuGroup, false);
  SetActive(GameGroup, true);
  // This line can only switch the joystick on. Hiding it is left to ShowMainMenu, so a game begun
  // from the menu with another steering starts without it.
  if (InputController && InputController->IsControlledWithJoystick()) SetActive(JoyStick, true);
  // Comes last so that the layers are already switched when the game mode starts the game.
  if (gameMode) gameMode->StartGame();
}

// Closing a popup can run listeners that reach the game mode, so the popups go first and the
// layers are set afterwards; the menu state written here is then the one that stands.
void UIController::ShowMainMenu() {
  if (popupController) popupController->CloseAll();
  SetActive(MenuGroup, true);
  SetActive(GameGroup, false);
  SetActive(JoyStick, false);
}

// Leaves the menu layer and the joystick as they are, unlike PlayClicked, and starts no game.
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

void UIController::LeaderBoardClicked() { PlayGames::ShowLeaderboardsUI(); }

void UIController::RateButtonClicked() {
  engine::Runtime::Get().GetApplication().OpenURL(rateWebUrl.empty() ? Urls::RateUrl : rateWebUrl);
}

// ---------------------------------------------------------------------------
// Game over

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
  // Closing the game-over popup already sends the game mode back to the menu
  // through its popup listener; the call at the end repeats that on purpose.
  if (popupController) popupController->CloseAll();
  // Raised after the popups are closed and whether or not a game mode is set, so listeners hear of
  // the end in either case. This is the bool channel, separate from the int32_t one that carries
  // score and coins.
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameEnded, true);
  if (gameMode) gameMode->DeclinedContinue();
}

void UIController::WatchLastGameClicked() { engine::Runtime::Get().GetApplication().AskToWatchLastGame(); }

// ---------------------------------------------------------------------------
// Policy screen

void UIController::ShowPolicyScreen() {
  if (popupController) popupController->Open(PopupTitle::Policy);
}

void UIController::ClosePolicyScreen() {
  if (popupController) popupController->Close(PopupTitle::Policy);
}

// Passes on the decision only; the popup is not closed here, nor in RejectPolicyScreen.
void UIController::AcceptPolicyScreen() {
  if (policyController) policyController->OnPolicyDecisionMade(true);
}

void UIController::RejectPolicyScreen() {
  if (policyController) policyController->OnPolicyDecisionMade(false);
}

void UIController::ShowTermsAndConditions() {
  if (policyController) policyController->OpenTermsAndConditions();
}

void UIController::ShowPrivacyPolicy() {
  if (policyController) policyController->OpenPrivacyPolicy();
}

// ---------------------------------------------------------------------------
// Settings and steering

void UIController::MusicToggled() {
  // The flag flips first because both following calls read it: the button shows the new state and
  // the game mode receives it.
  MusicEnabled = !MusicEnabled;
  ShowSprite(MusicButton, MusicEnabled, MusicOn, MusicOff);
  SaveSettings();
}

void UIController::SoundsToggled() {
  SoundsEnabled = !SoundsEnabled;
  ShowSprite(SoundsButton, SoundsEnabled, SoundsOn, SoundsOff);
  SaveSettings();
}

void UIController::VibroToggled() {
  VibroEnabled = !VibroEnabled;
  ShowSprite(VibroButton, VibroEnabled, VibroOn, VibroOff);
  SaveSettings();
}

// All three switches go out together, whichever was tapped. The other two must already hold the
// stored values: before UpdateSettings has run they are false, and a tap on music would send true,
// false, false.
void UIController::SaveSettings() {
  if (gameMode) gameMode->UpdatedSettings(MusicEnabled, SoundsEnabled, VibroEnabled);
}

// Sets the flags as well as the faces, so the next tap flips from the stored value: with music
// stored as on, MusicToggled sends off.
void UIController::UpdateSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled) {
  MusicEnabled = musicEnabled;
  SoundsEnabled = soundsEnabled;
  VibroEnabled = vibroEnabled;
  ShowSprite(SoundsButton, SoundsEnabled, SoundsOn, SoundsOff);
  ShowSprite(MusicButton, MusicEnabled, MusicOn, MusicOff);
  ShowSprite(VibroButton, VibroEnabled, VibroOn, VibroOff);
}

// This and AreaInputSelected set the same four objects to opposite states, so one choice shows at
// a time; an object added to one belongs in the other. The JoyStick object is not touched here,
// since PlayClicked asks the input controller about it.
void UIController::JoystickInputSelected() {
  SetActive(AreaInputButton, false);
  SetActive(AreaLeftIcon, false);
  SetActive(AreaRightIcon, false);
  SetActive(JoystrickInputButton, true);
  if (gameMode) gameMode->JoystickInputSelected();
}

void UIController::AreaInputSelected() {
  SetActive(AreaInputButton, true);
  SetActive(AreaLeftIcon, true);
  SetActive(AreaRightIcon, true);
  SetActive(JoystrickInputButton, false);
  if (gameMode) gameMode->AreaInputSelected();
}

void UIController::EnableInput(bool IsEnabled) {
  // Recorded even when there is no touch controller, so IsInputEnabled still answers with the last
  // request.
  inputEnabled = IsEnabled;
  if (singleJoystickTouchController) singleJoystickTouchController->EnableInput(IsEnabled);
}

}  // namespace contrail
