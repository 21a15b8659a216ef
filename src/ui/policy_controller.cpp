// SPDX-License-Identifier: MIT
#include "ui/policy_controller.h"

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "game/game_mode.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"

namespace contrail {

// Brings a stored consent and a fresh one down the same path, OnPolicyDecisionMade, which saves,
// announces, closes the policy screen and prepares the game in that order. OnStart either enters
// it at once or shows the screen and leaves the decision to the player. Back on the policy popup
// arrives through the popup controller's delegate and counts as a refusal.
void PolicyController::OnStart() {
  if (!uIController) {
    engine::LogInfo("uIController is null!!");
    return;
  }
  if (PopupController* popups = uIController->popupController) {
    // Remembered so that OnDestroy removes the handler from the very controller it was added to.
    backSource = popups;
    backSource->backOnPolicy.Add(engine::Delegate<>::From<&PolicyController::OnBackOnPolicy>(this));
  }
  const bool signed_ = GameDataRepository<GameModeEvent>::GetBool(GameModeEvent::IsPolicySigned);
  if (!signed_ || (gameMode && gameMode->isDebug)) {
    uIController->ShowPolicyScreen();
    return;
  }
  // Other parts wait for the announcement and PrepareGame on each launch, not just the first.
  OnPolicyDecisionMade(true);
}

void PolicyController::OnDestroy() {
  if (backSource)
    backSource->backOnPolicy.Remove(engine::Delegate<>::From<&PolicyController::OnBackOnPolicy>(this));
  backSource = nullptr;
}

void PolicyController::OnBackOnPolicy() { OnPolicyDecisionMade(false); }

void PolicyController::OnPolicyDecisionMade(bool IsPolicyAccepted) {
  if (!IsPolicyAccepted) {
    engine::Runtime::Get().GetApplication().Quit();
    return;
  }
  GameDataRepository<GameModeEvent>::SaveBool(GameModeEvent::IsPolicySigned, true);
  // Written now: a consent the player gave must survive a crash in the same frame.
  engine::Runtime::Get().GetPreferences().Save();
  // Raised after the save, so a listener that reads the repository finds the consent there.
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::IsPolicySigned, true);
  if (uIController) uIController->ClosePolicyScreen();
  if (gameMode) {
    gameMode->PrepareGame();
  } else {
    engine::LogError("PolicyController: gameMode is not set; the menu is not prepared");
  }
}

void PolicyController::OpenTermsAndConditions() {
  engine::Runtime::Get().GetApplication().OpenURL(termsAndConditionsUrl);
}

void PolicyController::OpenPrivacyPolicy() {
  engine::Runtime::Get().GetApplication().OpenURL(privacyPolicyUrl);
}

}  // namespace contrail
