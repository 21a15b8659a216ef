// SPDX-License-Identifier: MIT
#pragma once
/// Asks for the player's consent to the privacy policy: until it is given the
/// menu is not prepared; acceptance is stored and announced on every launch,
/// declining quits the application.

#include <string>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace contrail {

class UIController;
class GameMode;
class PopupController;

class PolicyController : public engine::Behaviour {
 public:
  std::string privacyPolicyUrl;
  std::string termsAndConditionsUrl;
  UIController* uIController = nullptr;
  GameMode* gameMode = nullptr;

  /// true stores and announces the consent, closes the policy popup and
  /// prepares the menu; false quits, storing nothing, so the next launch asks
  /// again.
  void OnPolicyDecisionMade(bool IsPolicyAccepted);
  void OpenTermsAndConditions();
  void OpenPrivacyPolicy();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(uIController);
    v(gameMode);
    v(backSource);
  }

 protected:
  /// Shows the policy popup when no consent is stored (or in debug builds of
  /// the scene), else takes the stored consent as given again.
  void OnStart() override;
  void OnDestroy() override;

 private:
  /// Back on the policy popup means "no", as on any first screen of a phone app.
  void OnBackOnPolicy();

  /// The popups whose Back key this controller answers while the policy shows.
  PopupController* backSource = nullptr;

  ENGINE_COMPONENT(PolicyController)
};

}  // namespace contrail
