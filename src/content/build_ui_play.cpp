// SPDX-License-Identifier: MIT
// The screen in play: the game layer (steering areas, the score and the coin
// count) and the joystick.

#include "content/build_context.h"
#include "content/build_ui_screens.h"
#include "content/first_run_hint.h"
#include "content/ui_presenters.h"
#include "content/ui_style.h"
#include "engine/image.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "flight/input_controller.h"
#include "flight/single_joystick_touch_controller.h"
#include "ui/ui_controller.h"

namespace contrail::content::ui_screens {

// Builds the layer shown in flight and hands its parts to three readers: the controller through
// ui, later build steps through ctx.out, and BuildUi through the returned labels. It has to run
// before BuildFirstRunHint and BuildComfortUi, which read ctx.out.gameLayer; the latter
// dereferences it for the pause button.
GameLayer BuildGameLayer(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvasObj, UIController& ui) {
  engine::Scene& scene = ctx.scene;
  InputController* input = ctx.out.planeInput;

  // Game layer: steering areas under the labels.
  engine::SceneObject& gameLayer = b.Stretched("GameLayer", canvasObj);
  ui.GameGroup = &gameLayer;
  ctx.out.gameLayer = &gameLayer;
  engine::SceneObject& areas = b.Stretched("SteeringAreas", gameLayer);
  ui.Area = &areas;
  // Makes one steering half from the width fractions x0 to x1. On the 1080 × 1920 reference,
  // LeftArea is 540 wide and 0.85 × 1920 = 1632 high, leaving the top 288 units free of steering.
  // The icon fractions mirror each other: 0.32 of a half is 173 units from the left edge, and 0.68
  // of the other is 173 from the right.
  auto area = [&](const char* name, float x0, float x1, const char* icon, const char* picture,
                  float iconX) -> engine::PressArea& {
    engine::SceneObject& obj = scene.CreateObject(name, &areas);
    auto& rect = obj.AddComponent<engine::RectTransform>();
    rect.anchorMin = Vec2(x0, 0.0f);
    rect.anchorMax = Vec2(x1, 0.85f);
    // With no size of its own, the area is exactly the span between its anchors and follows the
    // canvas at other screen shapes.
    rect.sizeDelta = Vec2(0.0f);
    // A hint of which way the half steers, low on the screen under the thumb.
    engine::SceneObject& iconObj =
        b.Node(icon, obj, Vec2(iconX, 0.0f), Vec2(0.0f, 300.0f), Vec2(190.0f, 190.0f));
    b.Fill(iconObj, b.Picture(picture), Vec4(1.0f, 1.0f, 1.0f, 0.7f), false);
    return obj.AddComponent<engine::PressArea>();
  };
  engine::PressArea& left = area("LeftArea", 0.0f, 0.5f, "AreaLeftIcon", "steer_left", 0.32f);
  engine::PressArea& right = area("RightArea", 0.5f, 1.0f, "AreaRightIcon", "steer_right", 0.68f);
  // Press and release are hooked as a pair, since a turn started by one is ended by the other.
  left.onPress.Add(On<&InputController::TurnLeftStarted>(input));
  left.onRelease.Add(On<&InputController::TurnLeftEnded>(input));
  right.onPress.Add(On<&InputController::TurnRightStarted>(input));
  right.onRelease.Add(On<&InputController::TurnRightEnded>(input));
  // Found by the names given to area() above, so a renamed icon must be changed in both places.
  ui.AreaLeftIcon = left.Object().FindChild("AreaLeftIcon");
  ui.AreaRightIcon = right.Object().FindChild("AreaRightIcon");
  ctx.out.leftArea = &left;
  ctx.out.rightArea = &right;

  // A dark glassy plate under the score: white alone is lost over clouds and pale fields.
  engine::SceneObject& plate =
      b.Node("ScorePlate", gameLayer, kTop, Vec2(0.0f, -200.0f), Vec2(200.0f, 176.0f));
  b.Fill(plate, engine::MakeSprite("score_plate", Vec4(1.0f), "rounded"), style::kScorePlate, false);
  engine::Text& score =
      b.ShadowedLabel(gameLayer, "ScoreLabel", "0", kTop, Vec2(0.0f, -200.0f), Vec2(600.0f, 190.0f), 160.0f);
  auto& fit = gameLayer.AddComponent<ScorePlate>();
  fit.score = &score;
  fit.plate = &plate;
  // ShadowedLabel made this beside the score. BuildUi dereferences it to mirror the score's text
  // into it, so the name must keep matching.
  engine::SceneObject* scoreShadow = gameLayer.FindChild("ScoreLabelShadow");
  engine::Text& coinsLabel =
      b.CoinBadge(gameLayer, "CoinsPanel", Vec2(1.0f, 1.0f), Vec2(-50.0f, -60.0f), "CoinsLabel");
  ui.ScoreLabel = &score;
  ui.CoinsLabel = &coinsLabel;
  ctx.out.scoreLabel = &score;
  ctx.out.coinsLabel = &coinsLabel;
  gameLayer.SetActive(false);
  // Filled by position: the score and the coins are both Text pointers, so swapping them would
  // still compile and show each in the other's place.
  return GameLayer{&score, scoreShadow, &coinsLabel};
}

// Needs ctx.out.planeInput to be set already, as the stick is written straight into it.
void BuildJoystick(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvasObj, UIController& ui) {
  const SceneData& d = ctx.data;
  InputController* input = ctx.out.planeInput;

  // The joystick: drawn over the areas, so a finger that lands where it
  // appears takes it.
  engine::SceneObject& joy = b.Stretched("JoyStick", canvasObj);
  engine::SceneObject& base = b.Node("JoystickBase", joy, Vec2(0.0f), Vec2(0.0f), Vec2(320.0f, 320.0f));
  // The pivot is the base's bottom right corner, so at (700, 300) its 320 units span 380 to 700
  // across, centred on 540, the middle of the 1080 reference.
  base.GetComponent<engine::RectTransform>()->pivot = Vec2(1.0f, 0.0f);
  base.GetComponent<engine::RectTransform>()->anchoredPosition = Vec2(700.0f, 300.0f);
  engine::Image& baseImage = b.Fill(base, b.Picture("joystick_base"), style::kWhite);
  engine::SceneObject& handle = b.Node("JoystickHandle", base, kCentre, Vec2(0.0f), Vec2(150.0f, 150.0f));
  b.Fill(handle, b.Picture("joystick_handle"), style::kWhite);
  auto& stick = base.AddComponent<engine::Joystick>();
  stick.handleRange = d.joystickHandleRange;
  stick.deadZone = d.joystickDeadZone;
  auto& joyControl = joy.AddComponent<SingleJoystickTouchController>();
  joyControl.singleJoystickBackgroundImage = &baseImage;
  joyControl.singleJoyStickAlwaysVisible = d.singleJoyStickAlwaysVisible;
  input->joystick = &stick;
  ui.JoyStick = &joy;
  ui.singleJoystickTouchController = &joyControl;
  ctx.out.joystick = &stick;
  ctx.out.joystickObject = &joy;
  joy.SetActive(false);
}

// Called just when the run presents media, after the game layer whose pointer it stores and before
// the menu layer, which therefore lies over the card.
void BuildFirstRunHint(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvasObj) {
  // Between the plane and the thumbs: the plane sets off up the screen, and
  // the first line sits just over the steering hints it speaks of. It takes
  // no touch: the halves under it steer (FirstRunHint tells a tap on it).
  engine::SceneObject& card =
      b.Node("FirstRunHint", canvasObj, kCentre, Vec2(0.0f, -290.0f), Vec2(980.0f, 360.0f));
  b.Fill(card, b.Picture("card"), Hex(0xFFFBF2, 0.94f), false);
  const struct {
    const char* icon;
    const char* key;
    float y;
  } lines[] = {{"steer_right", "first_run.turn", -62.0f},
               {"coin", "first_run.coins", -152.0f},
               {"star", "first_run.missiles", -242.0f}};
  // Rows stand 90 apart and text boxes are 88 high, so two units part them: the first covers 18 to
  // 106 below the card's top, the second 108 to 196.
  for (const auto& line : lines) {
    engine::SceneObject& icon = b.Node(std::string("Icon") + line.icon, card, Vec2(0.0f, 1.0f),
                                       Vec2(60.0f, line.y), Vec2(70.0f, 70.0f));
    // The names are compared as std::string because comparing the bare pointers would not compare
    // their text. The coin alone is tinted white, the other two in the accent colour.
    b.Fill(icon, b.Picture(line.icon), std::string(line.icon) == "coin" ? style::kWhite : style::kAccent,
           false);
    engine::Text& text = b.Label(card, std::string("Line") + line.icon, line.key, Vec2(0.0f, 1.0f),
                                 Vec2(150.0f, line.y), Vec2(790.0f, 88.0f), 40.0f);
    text.alignment = engine::TextAlignment::MiddleLeft;
    // With the pivot at the left middle, x is the left edge and y the row's centre line, so an
    // icon and a text of different heights line up.
    for (engine::SceneObject* o : {&icon, &text.Object()})
      o->GetComponent<engine::RectTransform>()->pivot = Vec2(0.0f, 0.5f);
  }
  b.Label(card, "Footer", "first_run.close", kBottom, Vec2(0.0f, 14.0f), Vec2(800.0f, 44.0f), 30.0f,
          style::kInkSoft);
  card.SetActive(false);

  // The component sits on the canvas object, not on the card it holds, so deactivating the card
  // leaves the component's own object active.
  auto& hint = canvasObj.AddComponent<FirstRunHint>();
  hint.card = &card;
  hint.gameLayer = ctx.out.gameLayer;
  hint.gameMode = ctx.out.gameMode;
  ctx.out.firstRunHint = &hint;
}

}  // namespace contrail::content::ui_screens
