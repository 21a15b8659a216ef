// SPDX-License-Identifier: MIT
// The popups of the interface: the settings, the two game-over popups (with a
// continue offer and without) and the policy shown before the first game. The
// store's popup is built with the store.

#include <string>
#include <utility>

#include "content/build_context.h"
#include "content/build_ui_screens.h"
#include "content/ui_presenters.h"
#include "content/ui_style.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "ui/ui_controller.h"

namespace contrail::content::ui_screens {

namespace {

/// About how long the plane's explosion takes to play, in seconds.
constexpr float kGameOverEntranceDelay = 0.6f;

/// The survive time, the best time and the "New best" mark of a game-over panel.
GameOverSummary::Panel SummaryRows(UiBuilder& b, engine::SceneObject& panel, engine::SceneObject& window,
                                   float top) {
  GameOverSummary::Panel rows;
  rows.panel = &panel;
  b.Label(window, "TimeCaption", "game_over.you_survived", kTop, Vec2(0.0f, top - 20.0f), Vec2(700.0f, 70.0f),
          46.0f, style::kInkSoft);
  rows.time =
      &b.Label(window, "SurviveTime", "", kTop, Vec2(0.0f, top - 120.0f), Vec2(700.0f, 170.0f), 150.0f);
  rows.best = &b.Label(window, "BestTime", "", kTop, Vec2(0.0f, top - 250.0f), Vec2(700.0f, 80.0f), 52.0f,
                       style::kInkSoft);
  // A new best takes the best time's place: they are the same number.
  engine::SceneObject& mark = b.Node("NewBest", window, kTop, Vec2(0.0f, top - 282.0f), Vec2(300.0f, 92.0f));
  b.Fill(mark, b.Picture("button"), style::kAccent, false);
  b.Label(mark, "Label", "game_over.new_best", kCentre, Vec2(0.0f, 4.0f), Vec2(300.0f, 92.0f), 46.0f,
          style::kWhite);
  mark.SetActive(false);
  rows.newBest = &mark;
  return rows;
}

}  // namespace

engine::SceneObject& BuildSettingsPopup(UiBuilder& b, engine::SceneObject& canvasObj, UIController& ui) {
  engine::SceneObject* window = nullptr;
  engine::SceneObject& settings =
      b.Popup(canvasObj, "SettingsPopup", "settings.title", Vec2(900.0f, 1140.0f), window);
  auto toggle = [&](const char* name, const char* label, float y, engine::SpritePtr face,
                    engine::Delegate<> click) -> engine::Image& {
    // The round face lies under the button, whose own picture is the glyph the controller swaps.
    b.Fill(b.Node(std::string(name) + "Face", *window, kTop, Vec2(-250.0f, y), Vec2(150.0f, 150.0f)),
           b.Picture("round_button"), style::kQuiet, false);
    engine::Button& button = b.MakeButton(*window, {.name = name,
                                                    .face = std::move(face),
                                                    .color = style::kInk,
                                                    .anchor = kTop,
                                                    .pos = Vec2(-250.0f, y - 25.0f),
                                                    .size = Vec2(100.0f, 100.0f),
                                                    .onClick = click});
    engine::Text& text = b.Label(*window, std::string(name) + "Label", label, kTop, Vec2(50.0f, y),
                                 Vec2(340.0f, 150.0f), 60.0f);
    text.alignment = engine::TextAlignment::MiddleLeft;
    // Its state in words at the end of the label's line, kept by the
    // controller with the glyph.
    engine::Text& state = b.Label(button.Object(), "State", "settings.on", kCentre, Vec2(570.0f, 0.0f),
                                  Vec2(180.0f, 150.0f), 56.0f, style::kInkSoft);
    state.alignment = engine::TextAlignment::MiddleRight;
    // The whole row takes the tap, not just the glyph: an unseen area of the button's own.
    b.Fill(b.Node("HitArea", button.Object(), kCentre, Vec2(285.0f, 0.0f), Vec2(720.0f, 160.0f)), nullptr,
           Vec4(0.0f), true);
    return *button.Object().GetComponent<engine::Image>();
  };
  ui.MusicButton =
      &toggle("MusicButton", "settings.music", -220.0f, ui.MusicOn, On<&UIController::MusicToggled>(&ui));
  ui.SoundsButton =
      &toggle("SoundsButton", "settings.sounds", -400.0f, ui.SoundsOn, On<&UIController::SoundsToggled>(&ui));
  ui.VibroButton =
      &toggle("VibroButton", "settings.vibration", -640.0f, ui.VibroOn, On<&UIController::VibroToggled>(&ui));
  b.Label(*window, "SteeringCaption", "settings.steering", kTop, Vec2(0.0f, -830.0f), Vec2(700.0f, 70.0f),
          46.0f, style::kInkSoft);
  // One of the two steering buttons shows: the one of the mode chosen now.
  engine::Button& areaChoice =
      b.TextButton(*window, "AreaInputButton", "settings.touch_areas", ButtonLook::Quiet, kTop,
                   Vec2(0.0f, -910.0f), style::kWideButton, On<&UIController::JoystickInputSelected>(&ui));
  engine::Button& joyChoice =
      b.TextButton(*window, "JoystrickInputButton", "settings.joystick", ButtonLook::Quiet, kTop,
                   Vec2(0.0f, -910.0f), style::kWideButton, On<&UIController::AreaInputSelected>(&ui));
  joyChoice.Object().SetActive(false);
  ui.AreaInputButton = areaChoice.Object().GetComponent<engine::Image>();
  ui.JoystrickInputButton = joyChoice.Object().GetComponent<engine::Image>();
  b.CloseButton(*window, "CloseSettingsButton", On<&UIController::CloseSettingsClicked>(&ui));
  return settings;
}

GameOverPopups BuildGameOverPopups(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvasObj,
                                   UIController& ui, engine::Text& score) {
  engine::SceneObject* window = nullptr;
  auto& summary = canvasObj.AddComponent<GameOverSummary>();
  summary.scoreLabel = &score;
  summary.services = ctx.out.gameServices;

  engine::SceneObject& gameOver =
      b.Popup(canvasObj, "GameOverPopup", "game_over.title", Vec2(900.0f, 1180.0f), window);
  summary.panels[0] = SummaryRows(b, gameOver, *window, -200.0f);
  b.Label(*window, "Offer", "game_over.offer", kCentre, Vec2(0.0f, -85.0f), Vec2(800.0f, 90.0f),
          style::kBodySize);
  engine::Button& cont =
      b.TextButton(*window, "ContinueButton", "", ButtonLook::Primary, kCentre, Vec2(0.0f, -230.0f),
                   style::kMainButton, On<&UIController::ContinueGameClicked>(&ui));
  b.Fill(b.Node("Icon", cont.Object(), Vec2(0.0f, 0.5f), Vec2(130.0f, 6.0f), Vec2(90.0f, 90.0f)),
         b.Picture("video"), style::kWhite, false);
  // Past the icon (its left edge at 130, 90 across), as on the menu's store button.
  b.Label(cont.Object(), "Label", "game_over.continue", kCentre, Vec2(110.0f, 6.0f), Vec2(350.0f, 170.0f),
          60.0f, style::kWhite);
  b.TextButton(*window, "DeclineButton", "game_over.decline", ButtonLook::Quiet, kCentre, Vec2(0.0f, -425.0f),
               style::kWideButton, On<&UIController::DeclineContinueClicked>(&ui));

  engine::SceneObject& restart =
      b.Popup(canvasObj, "RestartPopup", "game_over.title", Vec2(900.0f, 960.0f), window);
  summary.panels[1] = SummaryRows(b, restart, *window, -200.0f);
  b.TextButton(*window, "RestartButton", "game_over.back_to_menu", ButtonLook::Primary, kBottom,
               Vec2(0.0f, 90.0f), style::kMainButton, On<&UIController::DeclineContinueClicked>(&ui));
  // Watch sits under each card, on the backdrop, so the card's own buttons
  // stay where players' thumbs know them.
  for (auto [popup, height] : {std::pair{&gameOver, 1180.0f}, std::pair{&restart, 960.0f}})
    b.TextButton(*popup, "WatchButton", "game_over.watch", ButtonLook::Quiet, kCentre,
                 Vec2(0.0f, -(height * 0.5f + 40.0f + style::kWideButton.y * 0.5f)), style::kWideButton,
                 On<&UIController::WatchLastGameClicked>(&ui));
  // The explosion plays out before the game-over popup comes up over it.
  for (engine::SceneObject* popup : {&gameOver, &restart})
    if (auto* backdrop = popup->GetComponent<engine::Image>())
      backdrop->entranceDelay = kGameOverEntranceDelay;
  return GameOverPopups{&gameOver, &restart};
}

engine::SceneObject& BuildPolicyPopup(UiBuilder& b, engine::SceneObject& canvasObj, UIController& ui) {
  engine::SceneObject* window = nullptr;
  engine::SceneObject& policyPanel =
      b.Popup(canvasObj, "PolicyPopup", "policy.title", Vec2(940.0f, 1300.0f), window);
  engine::Text& body =
      b.Label(*window, "Text", "policy.text", kTop, Vec2(0.0f, -215.0f), Vec2(800.0f, 420.0f), 54.0f);
  body.alignment = engine::TextAlignment::UpperCenter;
  b.TextButton(*window, "PrivacyButton", "policy.privacy", ButtonLook::Quiet, kCentre, Vec2(0.0f, -20.0f),
               style::kWideButton, On<&UIController::ShowPrivacyPolicy>(&ui));
  b.TextButton(*window, "TermsButton", "policy.terms", ButtonLook::Quiet, kCentre, Vec2(0.0f, -190.0f),
               style::kWideButton, On<&UIController::ShowTermsAndConditions>(&ui));
  b.TextButton(*window, "AcceptPolicyButton", "policy.accept", ButtonLook::Primary, kBottom,
               Vec2(-200.0f, 90.0f), Vec2(360.0f, 150.0f), On<&UIController::AcceptPolicyScreen>(&ui));
  b.TextButton(*window, "RejectPolicyButton", "policy.decline", ButtonLook::Quiet, kBottom,
               Vec2(200.0f, 90.0f), Vec2(360.0f, 150.0f), On<&UIController::RejectPolicyScreen>(&ui));
  return policyPanel;
}

}  // namespace contrail::content::ui_screens
