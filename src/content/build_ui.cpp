// SPDX-License-Identifier: MIT
// The interface of the default scene: one canvas with the game layer, the
// joystick, the menu layer and the five popups, the store and its cell
// template. Layout is in reference pixels of a 1080 × 1920 portrait screen.
// Here the canvas and its controllers are made and the screens put together;
// each screen is built in a file of its own (build_ui_screens.h).

#include "content/build_comfort_ui.h"
#include "content/build_context.h"
#include "content/build_ui_screens.h"
#include "content/ui_presenters.h"
#include "content/ui_style.h"
#include "engine/canvas.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "engine/ui_event_system.h"
#include "game/game_mode.h"
#include "ui/policy_controller.h"
#include "ui/popup_controller.h"
#include "ui/screen_shoter.h"
#include "ui/toast.h"
#include "ui/ui_controller.h"

namespace contrail::content {

namespace {

using engine::Vec2;

}  // namespace

void BuildUi(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  UiBuilder b(ctx.runtime);
  engine::Scene& scene = ctx.scene;
  GameMode* gameMode = ctx.out.gameMode;
  InputController* input = ctx.out.planeInput;

  scene.CreateObject("EventSystem").AddComponent<engine::UiEventSystem>();

  engine::SceneObject& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<engine::RectTransform>().Stretch();
  auto& canvas = canvasObj.AddComponent<engine::Canvas>();
  canvas.referenceResolution = Vec2(1080.0f, 1920.0f);
  canvas.matchWidthOrHeight = 0.5f;

  // The screen's controllers sit on the canvas; the popups are on the same object.
  auto& ui = canvasObj.AddComponent<UIController>();
  auto& popups = canvasObj.AddComponent<PopupController>();
  auto& policy = canvasObj.AddComponent<PolicyController>();
  canvasObj.AddComponent<ScreenShoter>();
  ctx.out.uiController = &ui;
  ctx.out.popupController = &popups;
  ui.gameMode = gameMode;
  ui.adsResolver = ctx.out.ads;
  ui.InputController = input;
  ui.policyController = &policy;
  ui.MusicOn = b.Picture("music_on");
  ui.MusicOff = b.Picture("music_off");
  ui.SoundsOn = b.Picture("sound_on");
  ui.SoundsOff = b.Picture("sound_off");
  ui.VibroOn = b.Picture("vibration_on");
  ui.VibroOff = b.Picture("vibration_off");
  policy.privacyPolicyUrl = ResolveLink(d.privacyPolicyUrl);
  policy.termsAndConditionsUrl = ResolveLink(d.termsAndConditionsUrl);
  policy.uIController = &ui;
  policy.gameMode = gameMode;

  // The screens, in the order they lie on the canvas.
  const ui_screens::GameLayer game = ui_screens::BuildGameLayer(b, ctx, canvasObj, ui);
  ui_screens::BuildJoystick(b, ctx, canvasObj, ui);
  if (ctx.runtime.GetOptions().presentsMedia) ui_screens::BuildFirstRunHint(b, ctx, canvasObj);
  engine::Text& menuCoins = ui_screens::BuildMenuLayer(b, ctx, canvasObj, ui);
  engine::SceneObject& settings = ui_screens::BuildSettingsPopup(b, canvasObj, ui);
  const ui_screens::StorePopup store = ui_screens::BuildStorePopup(b, canvasObj, ui);
  const ui_screens::GameOverPopups gameOver =
      ui_screens::BuildGameOverPopups(b, ctx, canvasObj, ui, *game.score);
  engine::SceneObject& policyPanel = ui_screens::BuildPolicyPopup(b, canvasObj, ui);

  // The coin balance on the menu and in the store: copies of the game layer's label.
  // The score's shadow follows the score.
  auto mirror = [&](const char* name, const engine::Text& source, engine::Text& target) {
    auto& m = scene.CreateObject(name).AddComponent<MirrorText>();
    m.source = &source;
    m.target = &target;
  };
  mirror("MenuCoinsView", *game.coins, menuCoins);
  mirror("StoreCoinsView", *game.coins, *store.coins);
  mirror("ScoreShadowView", *game.score, *game.scoreShadow->GetComponent<engine::Text>());

  popups.popupsData = {{PopupTitle::Settings, &settings},
                       {PopupTitle::Store, store.panel},
                       {PopupTitle::GameOver, gameOver.gameOver},
                       {PopupTitle::Restart, gameOver.restart},
                       {PopupTitle::Policy, &policyPanel}};

  ui_screens::BuildStore(b, ctx, *store.scroll);

  auto& toast = scene.CreateObject("Toast").AddComponent<Toast>();
  toast.duration = d.toastDuration;

  auto& best = scene.CreateObject("MenuBestView").AddComponent<MenuBest>();
  best.menu = ctx.out.menuLayer;
  best.gameLayer = ctx.out.gameLayer;
  best.scoreLabel = game.score;
  if (engine::SceneObject* band = ctx.out.menuLayer->FindChild("MenuBestBand")) {
    best.shown = band;
    best.label = band->FindChild("MenuBestLabel")->GetComponent<engine::Text>();
  }
  if (ctx.runtime.GetOptions().presentsMedia) {
    // A run that shows nothing does not read the board for it.
    best.services = ctx.out.gameServices;
    auto& unlocks = scene.CreateObject("UnlockToast").AddComponent<UnlockToast>();
    unlocks.services = ctx.out.gameServices;
    unlocks.toast = &toast;
  }

  BuildComfortUi(ctx, b, canvasObj);
}

}  // namespace contrail::content
