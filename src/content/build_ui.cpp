// The interface of the default scene: one canvas with the game layer, the
// joystick, the menu layer and the five popups, the store and its cell
// template. Layout is in reference pixels of a 1080 × 1920 portrait screen.

#include <map>
#include <string>

#include "content/build_comfort_ui.h"
#include "content/build_context.h"
#include "content/procedural_sprites.h"
#include "content/store_cell_action.h"
#include "content/store_cell_names.h"
#include "content/ui_presenters.h"
#include "content/ui_style.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/joystick.h"
#include "engine/mesh_filter.h"
#include "engine/press_area.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/text.h"
#include "engine/ui_event_system.h"
#include "flight/follow_transform.h"
#include "flight/input_controller.h"
#include "flight/single_joystick_touch_controller.h"
#include "game/game_mode.h"
#include "sdk/local_game_services.h"
#include "store/skin_holder.h"
#include "store/store_item.h"
#include "store/strore_controller.h"
#include "ui/policy_controller.h"
#include "ui/popup_controller.h"
#include "ui/screen_shoter.h"
#include "ui/toast.h"
#include "ui/ui_controller.h"

namespace contrail::content {

namespace {

using engine::Vec2;
using engine::Vec4;
using style::kBottom;
using style::kCentre;
using style::kTop;

template <auto Method, class T>
engine::Delegate<> On(T* receiver) {
  return engine::Delegate<>::template From<Method>(receiver);
}

/// The store cell template: a card with the preview plane, the buy button
/// with its price, the toggle button of an owned skin and the check mark.
engine::SceneObject& BuildStoreCell(UiBuilder& b, BuildContext& ctx) {
  engine::SceneObject& cell = ctx.scene.CreateTemplate(ctx.data.storeCellName);
  cell.AddComponent<engine::RectTransform>().Place(kCentre, Vec2(0.0f), Vec2(620.0f, 860.0f));
  engine::Image& background = b.Fill(cell, b.Picture("card"), style::kCard);
  auto& cellButton = cell.AddComponent<engine::Button>();
  auto& action = cell.AddComponent<StoreCellAction>();
  cellButton.onClick.Add(On<&StoreCellAction::Run>(&action));

  // The plane on a soft disc, as on a showroom's turntable.
  engine::SceneObject& preview = b.Node("Preview", cell, kCentre, Vec2(0.0f, 120.0f), Vec2(460.0f, 460.0f));
  b.Fill(preview, b.Picture("disc"), style::kPanel, false);
  auto& filter = preview.AddComponent<engine::MeshFilter>();
  auto& holder = preview.AddComponent<SkinHolder>();
  holder.MainMesh = &filter;

  engine::Button& buy = b.MakeButton(cell, "BuyButton", "", b.Picture("button"), style::kGold, kBottom,
                                     Vec2(0.0f, 90.0f), Vec2(440.0f, 150.0f), {});
  engine::SceneObject& priceRow =
      b.Node("PriceView", buy.Object(), kCentre, Vec2(0.0f, 4.0f), Vec2(440.0f, 150.0f));
  b.Fill(b.Node("CoinIcon", priceRow, Vec2(0.5f, 0.5f), Vec2(-100.0f, 0.0f), Vec2(84.0f, 84.0f)),
         b.Picture("coin"), style::kWhite, false);
  engine::Text& price =
      b.Label(priceRow, "Price", "0", kCentre, Vec2(62.0f, 0.0f), Vec2(200.0f, 120.0f), 68.0f, style::kInk);
  price.alignment = engine::TextAlignment::MiddleLeft;

  engine::Button& toggle = b.MakeButton(cell, "ToggleButton", "Choose", b.Picture("button"), style::kAccent,
                                        kBottom, Vec2(0.0f, 90.0f), Vec2(440.0f, 150.0f), {});
  toggle.Object().SetActive(false);
  engine::SceneObject& check =
      b.Node("Check", cell, Vec2(1.0f, 1.0f), Vec2(-70.0f, -70.0f), Vec2(120.0f, 120.0f));
  engine::Image& checkImage = b.Fill(check, b.Picture("check_badge"), style::kWhite, false);
  check.SetActive(false);
  engine::SceneObject& socket = b.Node("CenterSocket", cell, kCentre, Vec2(0.0f, 120.0f), Vec2(10.0f, 10.0f));

  auto& item = cell.AddComponent<StoreItem>();
  item.background = &background;
  item.buyButton = &buy;
  item.toggleBtn = &toggle;
  item.checkedImage = &checkImage;
  item.buttonImage = buy.Object().GetComponent<engine::Image>();
  item.buttonText = &price;
  item.priceView = &priceRow;
  item.centerSocket = &socket;
  item.platform = &holder;
  action.buyButton = &buy;
  action.toggleBtn = &toggle;

  // The look of the cell, and the refusal of a price that cannot be paid: its
  // listener goes first, so it sees the balance as the tap found it.
  auto& look = cell.AddComponent<StoreCellLook>();
  look.item = &item;
  look.toggleLabel = toggle.Object().FindChild("Label")->GetComponent<engine::Text>();
  look.toggleFace = toggle.Object().GetComponent<engine::Image>();
  look.buyFace = buy.Object().GetComponent<engine::Image>();
  look.priceLabel = &price;
  buy.onClick.Add(On<&StoreCellLook::BuyTapped>(&look));
  ctx.templates[ctx.data.storeCellName] = &cell;
  return cell;
}

/// The survive time, the best time and the "New best" mark of a game-over panel.
GameOverSummary::Panel SummaryRows(UiBuilder& b, engine::SceneObject& panel, engine::SceneObject& window,
                                   float top) {
  GameOverSummary::Panel rows;
  rows.panel = &panel;
  b.Label(window, "TimeCaption", "You survived", kTop, Vec2(0.0f, top - 20.0f), Vec2(700.0f, 70.0f), 46.0f,
          style::kInkSoft);
  rows.time =
      &b.Label(window, "SurviveTime", "0 s", kTop, Vec2(0.0f, top - 120.0f), Vec2(700.0f, 170.0f), 150.0f);
  rows.best = &b.Label(window, "BestTime", "Best 0 s", kTop, Vec2(0.0f, top - 250.0f), Vec2(700.0f, 80.0f),
                       52.0f, style::kInkSoft);
  // A new best takes the best time's place: they are the same number.
  engine::SceneObject& mark = b.Node("NewBest", window, kTop, Vec2(0.0f, top - 282.0f), Vec2(300.0f, 92.0f));
  b.Fill(mark, b.Picture("button"), style::kAccent, false);
  b.Label(mark, "Label", "New best!", kCentre, Vec2(0.0f, 4.0f), Vec2(300.0f, 92.0f), 46.0f, style::kWhite);
  mark.SetActive(false);
  rows.newBest = &mark;
  return rows;
}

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

  // Game layer: steering areas under the labels.
  engine::SceneObject& gameLayer = b.Stretched("GameLayer", canvasObj);
  ui.GameGroup = &gameLayer;
  ctx.out.gameLayer = &gameLayer;
  engine::SceneObject& areas = b.Stretched("SteeringAreas", gameLayer);
  ui.Area = &areas;
  auto area = [&](const char* name, float x0, float x1, const char* icon, const char* picture,
                  float iconX) -> engine::PressArea& {
    engine::SceneObject& obj = scene.CreateObject(name, &areas);
    auto& rect = obj.AddComponent<engine::RectTransform>();
    rect.anchorMin = Vec2(x0, 0.0f);
    rect.anchorMax = Vec2(x1, 0.85f);
    rect.sizeDelta = Vec2(0.0f);
    // A hint of which way the half steers, low on the screen under the thumb.
    engine::SceneObject& iconObj =
        b.Node(icon, obj, Vec2(iconX, 0.0f), Vec2(0.0f, 300.0f), Vec2(190.0f, 190.0f));
    b.Fill(iconObj, b.Picture(picture), Vec4(1.0f, 1.0f, 1.0f, 0.7f), false);
    return obj.AddComponent<engine::PressArea>();
  };
  engine::PressArea& left = area("LeftArea", 0.0f, 0.5f, "AreaLeftIcon", "steer_left", 0.32f);
  engine::PressArea& right = area("RightArea", 0.5f, 1.0f, "AreaRightIcon", "steer_right", 0.68f);
  left.onPress.Add(On<&InputController::TurnLeftStarted>(input));
  left.onRelease.Add(On<&InputController::TurnLeftEnded>(input));
  right.onPress.Add(On<&InputController::TurnRightStarted>(input));
  right.onRelease.Add(On<&InputController::TurnRightEnded>(input));
  ui.AreaLeftIcon = left.Object().FindChild("AreaLeftIcon");
  ui.AreaRightIcon = right.Object().FindChild("AreaRightIcon");
  ctx.out.leftArea = &left;
  ctx.out.rightArea = &right;

  engine::Text& score =
      b.ShadowedLabel(gameLayer, "ScoreLabel", "0", kTop, Vec2(0.0f, -200.0f), Vec2(600.0f, 190.0f), 160.0f);
  engine::SceneObject* scoreShadow = gameLayer.FindChild("ScoreLabelShadow");
  engine::Text& coinsLabel =
      b.CoinBadge(gameLayer, "CoinsPanel", Vec2(1.0f, 1.0f), Vec2(-50.0f, -60.0f), "CoinsLabel");
  ui.ScoreLabel = &score;
  ui.CoinsLabel = &coinsLabel;
  ctx.out.scoreLabel = &score;
  ctx.out.coinsLabel = &coinsLabel;
  gameLayer.SetActive(false);

  // The joystick: drawn over the areas, so a finger that lands where it
  // appears takes it.
  engine::SceneObject& joy = b.Stretched("JoyStick", canvasObj);
  engine::SceneObject& base = b.Node("JoystickBase", joy, Vec2(0.0f), Vec2(0.0f), Vec2(320.0f, 320.0f));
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

  // Menu layer: a top bar (settings, the coin balance), the title above the
  // plane, Play, the store, and a row of labelled icons at the bottom.
  engine::SceneObject& menu = b.Stretched("MenuLayer", canvasObj);
  ui.MenuGroup = &menu;
  ctx.out.menuLayer = &menu;
  b.RoundIcon(menu, "SettingsButton", "settings", Vec2(0.0f, 1.0f), Vec2(50.0f, -50.0f), 140.0f,
              On<&UIController::SettingsClicked>(&ui));
  engine::Text& menuCoins = b.CoinBadge(menu, "MenuCoins", Vec2(1.0f, 1.0f), Vec2(-50.0f, -65.0f), "Count");
  // The plane sits a little above the screen's middle; the title keeps above it.
  b.ShadowedLabel(menu, "Title", "CONTRAIL", kTop, Vec2(0.0f, -225.0f), Vec2(1000.0f, 180.0f), 150.0f);
  b.ShadowedLabel(menu, "Tagline", "Outfly the missiles", kCentre, Vec2(0.0f, 190.0f), Vec2(900.0f, 80.0f),
                  54.0f);
  engine::Button& play =
      b.TextButton(menu, "PlayButton", "PLAY", ButtonLook::Primary, kCentre, Vec2(0.0f, -20.0f),
                   Vec2(600.0f, 210.0f), On<&UIController::PlayClicked>(&ui));
  play.Object().FindChild("Label")->GetComponent<engine::Text>()->fontSize = 88.0f;
  // The banner lifts the store button alone, so it stands by itself, with room to rise.
  engine::Button& shop =
      b.TextButton(menu, "StoreButton", "", ButtonLook::Secondary, kCentre, Vec2(0.0f, -400.0f),
                   Vec2(460.0f, 150.0f), On<&UIController::ShowStore>(&ui));
  b.Fill(b.Node("Icon", shop.Object(), Vec2(0.0f, 0.5f), Vec2(110.0f, 6.0f), Vec2(80.0f, 80.0f)),
         b.Picture("store"), style::kInk, false);
  b.Label(shop.Object(), "Label", "Store", kCentre, Vec2(40.0f, 6.0f), Vec2(300.0f, 150.0f),
          style::kButtonSize);
  engine::SceneObject& icons = b.IconRow(menu, "MenuIcons", kBottom, Vec2(0.0f, 190.0f));
  b.AddMenuIcon(icons, "LeaderboardButton", "Scores", "trophy", On<&UIController::LeaderBoardClicked>(&ui));
  b.AddMenuIcon(icons, "RateButton", "Rate us", "star", On<&UIController::RateButtonClicked>(&ui));
  ui.shopButton = &shop.Object();
  // Nothing shows until the policy is settled and the menu prepared.
  menu.SetActive(false);

  // Popups.
  engine::SceneObject* window = nullptr;
  engine::SceneObject& settings =
      b.Popup(canvasObj, "SettingsPopup", "Settings", Vec2(900.0f, 1140.0f), window);
  auto toggle = [&](const char* name, const char* label, float y, engine::SpritePtr face,
                    engine::Delegate<> click) -> engine::Image& {
    // The round face lies under the button, whose own picture is the glyph the controller swaps.
    b.Fill(b.Node(std::string(name) + "Face", *window, kTop, Vec2(-250.0f, y), Vec2(150.0f, 150.0f)),
           b.Picture("round_button"), style::kQuiet, false);
    engine::Button& button = b.MakeButton(*window, name, "", std::move(face), style::kInk, kTop,
                                          Vec2(-250.0f, y - 25.0f), Vec2(100.0f, 100.0f), click);
    engine::Text& text = b.Label(*window, std::string(name) + "Label", label, kTop, Vec2(110.0f, y),
                                 Vec2(460.0f, 150.0f), 60.0f);
    text.alignment = engine::TextAlignment::MiddleLeft;
    // The whole row takes the tap, not just the glyph: an unseen area of the button's own.
    b.Fill(b.Node("HitArea", button.Object(), kCentre, Vec2(285.0f, 0.0f), Vec2(720.0f, 160.0f)), nullptr,
           Vec4(0.0f), true);
    return *button.Object().GetComponent<engine::Image>();
  };
  ui.MusicButton = &toggle("MusicButton", "Music", -220.0f, ui.MusicOn, On<&UIController::MusicToggled>(&ui));
  ui.SoundsButton =
      &toggle("SoundsButton", "Sounds", -400.0f, ui.SoundsOn, On<&UIController::SoundsToggled>(&ui));
  ui.VibroButton =
      &toggle("VibroButton", "Vibration", -640.0f, ui.VibroOn, On<&UIController::VibroToggled>(&ui));
  b.Label(*window, "SteeringCaption", "Steering", kTop, Vec2(0.0f, -830.0f), Vec2(700.0f, 70.0f), 46.0f,
          style::kInkSoft);
  // One of the two steering buttons shows: the one of the mode chosen now.
  engine::Button& areaChoice =
      b.TextButton(*window, "AreaInputButton", "Touch areas", ButtonLook::Quiet, kTop, Vec2(0.0f, -910.0f),
                   style::kWideButton, On<&UIController::JoystickInputSelected>(&ui));
  engine::Button& joyChoice =
      b.TextButton(*window, "JoystrickInputButton", "Joystick", ButtonLook::Quiet, kTop, Vec2(0.0f, -910.0f),
                   style::kWideButton, On<&UIController::AreaInputSelected>(&ui));
  joyChoice.Object().SetActive(false);
  ui.AreaInputButton = areaChoice.Object().GetComponent<engine::Image>();
  ui.JoystrickInputButton = joyChoice.Object().GetComponent<engine::Image>();
  b.CloseButton(*window, "CloseSettingsButton", On<&UIController::CloseSettingsClicked>(&ui));

  engine::SceneObject& storePanel = b.Popup(canvasObj, "StorePopup", "Store", Vec2(1000.0f, 1400.0f), window);
  engine::Text& storeCoins =
      b.CoinBadge(*window, "StoreCoins", Vec2(0.0f, 1.0f), Vec2(45.0f, -40.0f), "Count");
  engine::SceneObject& viewport =
      b.Node("StoreScroll", *window, kCentre, Vec2(0.0f, -20.0f), Vec2(960.0f, 960.0f));
  auto& scroll = viewport.AddComponent<engine::ScrollSnap>();
  scroll.pageSpacing = 700.0f;
  b.Label(*window, "SwipeHint", "Swipe for more planes", kBottom, Vec2(0.0f, 70.0f), Vec2(800.0f, 70.0f),
          44.0f, style::kInkSoft);
  b.CloseButton(*window, "CloseStoreButton", On<&UIController::CloseStore>(&ui));

  auto& summary = canvasObj.AddComponent<GameOverSummary>();
  summary.scoreLabel = &score;
  summary.services = ctx.out.gameServices;

  engine::SceneObject& gameOver =
      b.Popup(canvasObj, "GameOverPopup", "Game over", Vec2(900.0f, 1180.0f), window);
  summary.panels[0] = SummaryRows(b, gameOver, *window, -200.0f);
  b.Label(*window, "Offer", "Watch a video to fly on?", kCentre, Vec2(0.0f, -85.0f), Vec2(800.0f, 90.0f),
          style::kBodySize);
  engine::Button& cont =
      b.TextButton(*window, "ContinueButton", "", ButtonLook::Primary, kCentre, Vec2(0.0f, -230.0f),
                   style::kMainButton, On<&UIController::ContinueGameClicked>(&ui));
  b.Fill(b.Node("Icon", cont.Object(), Vec2(0.0f, 0.5f), Vec2(130.0f, 6.0f), Vec2(90.0f, 90.0f)),
         b.Picture("video"), style::kWhite, false);
  b.Label(cont.Object(), "Label", "Continue", kCentre, Vec2(40.0f, 6.0f), Vec2(400.0f, 170.0f), 60.0f,
          style::kWhite);
  b.TextButton(*window, "DeclineButton", "No, thanks", ButtonLook::Quiet, kCentre, Vec2(0.0f, -425.0f),
               style::kWideButton, On<&UIController::DeclineContinueClicked>(&ui));

  engine::SceneObject& restart =
      b.Popup(canvasObj, "RestartPopup", "Game over", Vec2(900.0f, 960.0f), window);
  summary.panels[1] = SummaryRows(b, restart, *window, -200.0f);
  b.TextButton(*window, "RestartButton", "Back to menu", ButtonLook::Primary, kBottom, Vec2(0.0f, 90.0f),
               style::kMainButton, On<&UIController::DeclineContinueClicked>(&ui));

  engine::SceneObject& policyPanel =
      b.Popup(canvasObj, "PolicyPopup", "Before you fly", Vec2(940.0f, 1300.0f), window);
  engine::Text& body = b.Label(*window, "Text",
                               "Contrail keeps your settings, coins and scores on this device only. Read the "
                               "privacy policy and the terms, then accept them to play.",
                               kTop, Vec2(0.0f, -215.0f), Vec2(800.0f, 420.0f), 54.0f);
  body.alignment = engine::TextAlignment::UpperCenter;
  b.TextButton(*window, "PrivacyButton", "Privacy policy", ButtonLook::Quiet, kCentre, Vec2(0.0f, -20.0f),
               style::kWideButton, On<&UIController::ShowPrivacyPolicy>(&ui));
  b.TextButton(*window, "TermsButton", "Terms of use", ButtonLook::Quiet, kCentre, Vec2(0.0f, -190.0f),
               style::kWideButton, On<&UIController::ShowTermsAndConditions>(&ui));
  b.TextButton(*window, "AcceptPolicyButton", "Accept", ButtonLook::Primary, kBottom, Vec2(-200.0f, 90.0f),
               Vec2(360.0f, 150.0f), On<&UIController::AcceptPolicyScreen>(&ui));
  b.TextButton(*window, "RejectPolicyButton", "Decline", ButtonLook::Quiet, kBottom, Vec2(200.0f, 90.0f),
               Vec2(360.0f, 150.0f), On<&UIController::RejectPolicyScreen>(&ui));

  // The coin balance on the menu and in the store: copies of the game layer's label.
  // The score's shadow follows the score.
  auto mirror = [&](const char* name, const engine::Text& source, engine::Text& target) {
    auto& m = scene.CreateObject(name).AddComponent<MirrorText>();
    m.source = &source;
    m.target = &target;
  };
  mirror("MenuCoinsView", coinsLabel, menuCoins);
  mirror("StoreCoinsView", coinsLabel, storeCoins);
  mirror("ScoreShadowView", score, *scoreShadow->GetComponent<engine::Text>());

  popups.popupsData = {{PopupTitle::Settings, &settings},
                       {PopupTitle::Store, &storePanel},
                       {PopupTitle::GameOver, &gameOver},
                       {PopupTitle::Restart, &restart},
                       {PopupTitle::Policy, &policyPanel}};

  // The store lives outside its popup, so it grants the default skins at
  // launch rather than when the popup is first opened.
  engine::SceneObject& cell = BuildStoreCell(b, ctx);
  engine::SceneObject& storeObj = scene.CreateObject("Store");
  auto& store = storeObj.AddComponent<StroreController>();
  SceneAssets::Store& assets = ctx.assets->Assets();
  store.isDebug = d.storeIsDebug;
  store._billingData = &assets.billing;
  store._skinsData = &assets.catalogue;
  store.scroll = &scroll;
  store.StoreItemPrefab = &cell;
  for (GameDataKeys key : d.defaultStoreSkins) store.defaultStoreSkins.push_back(ctx.assets->SkinFor(key));
  storeObj.AddComponent<StoreCellNames>().store = &store;
  ctx.out.store = &store;

  auto& toast = scene.CreateObject("Toast").AddComponent<Toast>();
  toast.duration = d.toastDuration;

  BuildComfortUi(ctx, b, canvasObj);
}

}  // namespace contrail::content
