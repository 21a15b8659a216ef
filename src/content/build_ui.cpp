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

const Vec4 kWhite{1.0f};
const Vec4 kPanel{0.12f, 0.16f, 0.24f, 0.96f};
const Vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
const Vec4 kAccent{0.98f, 0.62f, 0.16f, 1.0f};
const Vec4 kCalm{0.25f, 0.55f, 0.85f, 1.0f};
const Vec4 kQuiet{0.35f, 0.38f, 0.45f, 1.0f};

const Vec2 kTop{0.5f, 1.0f};
const Vec2 kCentre{0.5f, 0.5f};
const Vec2 kBottom{0.5f, 0.0f};

class UiBuilder {
 public:
  explicit UiBuilder(BuildContext& ctx)
      : ctx_(ctx), scene_(ctx.scene), drawsPictures_(ctx.runtime.GetOptions().presentsMedia) {}

  /// The named picture, one sprite for every widget that shows it: widgets
  /// never change a sprite, and one copy of its pixels (and one texture)
  /// serves them all. A run that shows nothing skips drawing the pictures,
  /// by far the costliest part of building the interface.
  engine::SpritePtr Picture(const std::string& name) {
    engine::SpritePtr& sprite = pictures_[name];
    if (!sprite) sprite = drawsPictures_ ? MakeSprite(name) : MakeUndrawnSprite(name);
    return sprite;
  }

  engine::SceneObject& Node(const std::string& name, engine::SceneObject& parent, Vec2 anchor, Vec2 pos,
                            Vec2 size) {
    engine::SceneObject& obj = scene_.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Place(anchor, pos, size);
    return obj;
  }

  engine::SceneObject& Stretched(const std::string& name, engine::SceneObject& parent) {
    engine::SceneObject& obj = scene_.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Stretch();
    return obj;
  }

  engine::Image& Fill(engine::SceneObject& obj, engine::SpritePtr sprite, Vec4 color, bool raycast = true) {
    auto& image = obj.AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycast;
    return image;
  }

  engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text,
                      Vec2 anchor, Vec2 pos, Vec2 size, float fontSize, Vec4 color = kWhite) {
    engine::SceneObject& obj = Node(name, parent, anchor, pos, size);
    auto& label = obj.AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    return label;
  }

  /// A button with a face and, when `text` is not empty, a label over it.
  engine::Button& MakeButton(engine::SceneObject& parent, const std::string& name, const std::string& text,
                             engine::SpritePtr face, Vec4 color, Vec2 anchor, Vec2 pos, Vec2 size,
                             engine::Delegate<> onClick) {
    engine::SceneObject& obj = Node(name, parent, anchor, pos, size);
    Fill(obj, std::move(face), color);
    auto& button = obj.AddComponent<engine::Button>();
    if (onClick) button.onClick.Add(onClick);
    if (!text.empty()) {
      engine::Text& label = Label(obj, "Label", text, kCentre, Vec2(0.0f), size, size.y * 0.42f);
      label.raycastTarget = false;
    }
    return button;
  }

  /// A popup panel: a dimmed backdrop that takes the touches meant for what
  /// lies under it, and a window of `size` in its middle. Hidden until opened.
  engine::SceneObject& Popup(engine::SceneObject& canvas, const std::string& name, const std::string& title,
                             Vec2 size, engine::SceneObject*& window) {
    engine::SceneObject& panel = Stretched(name, canvas);
    Fill(panel, nullptr, kDim);
    window = &Node("Window", panel, kCentre, Vec2(0.0f), size);
    Fill(*window, Picture("panel"), kPanel);
    Label(*window, "Title", title, kTop, Vec2(0.0f, -90.0f), Vec2(size.x - 80.0f, 110.0f), 72.0f);
    panel.SetActive(false);
    return panel;
  }

  BuildContext& ctx_;
  engine::Scene& scene_;
  bool drawsPictures_;
  std::map<std::string, engine::SpritePtr> pictures_;
};

/// The widget makers handed to the comforts' builder.
class Makers final : public WidgetMakers {
 public:
  explicit Makers(UiBuilder& b) : b_(b) {}
  engine::SpritePtr Picture(const std::string& name) override { return b_.Picture(name); }
  engine::SceneObject& Node(const std::string& name, engine::SceneObject& parent, Vec2 anchor, Vec2 pos,
                            Vec2 size) override {
    return b_.Node(name, parent, anchor, pos, size);
  }
  engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
                      Vec2 pos, Vec2 size, float fontSize) override {
    return b_.Label(parent, name, text, anchor, pos, size, fontSize);
  }
  engine::Button& MakeButton(engine::SceneObject& parent, const std::string& name, const std::string& text,
                             engine::SpritePtr face, Vec4 color, Vec2 anchor, Vec2 pos, Vec2 size,
                             engine::Delegate<> onClick) override {
    return b_.MakeButton(parent, name, text, std::move(face), color, anchor, pos, size, onClick);
  }
  engine::SceneObject& Popup(engine::SceneObject& canvas, const std::string& name, const std::string& title,
                             Vec2 size, engine::SceneObject*& window) override {
    return b_.Popup(canvas, name, title, size, window);
  }
  Vec4 Accent() const override { return kAccent; }
  Vec4 Calm() const override { return kCalm; }
  Vec4 Quiet() const override { return kQuiet; }

 private:
  UiBuilder& b_;
};

template <auto Method, class T>
engine::Delegate<> On(T* receiver) {
  return engine::Delegate<>::template From<Method>(receiver);
}

/// The store cell template: a card with the preview plane, the buy button
/// with its price, the toggle button of an owned skin and the check mark.
engine::SceneObject& BuildStoreCell(UiBuilder& b, BuildContext& ctx) {
  engine::SceneObject& cell = ctx.scene.CreateTemplate(ctx.data.storeCellName);
  cell.AddComponent<engine::RectTransform>().Place(kCentre, Vec2(0.0f), Vec2(620.0f, 820.0f));
  engine::Image& background = b.Fill(cell, b.Picture("panel"), Vec4(0.2f, 0.26f, 0.36f, 1.0f));
  auto& cellButton = cell.AddComponent<engine::Button>();
  auto& action = cell.AddComponent<StoreCellAction>();
  cellButton.onClick.Add(On<&StoreCellAction::Run>(&action));

  engine::SceneObject& preview = b.Node("Preview", cell, kCentre, Vec2(0.0f, 110.0f), Vec2(420.0f, 420.0f));
  b.Fill(preview, b.Picture("round_button"), kWhite, false);
  auto& filter = preview.AddComponent<engine::MeshFilter>();
  auto& holder = preview.AddComponent<SkinHolder>();
  holder.MainMesh = &filter;

  engine::Button& buy = b.MakeButton(cell, "BuyButton", "", b.Picture("button"), kAccent, kBottom,
                                     Vec2(0.0f, 110.0f), Vec2(420.0f, 130.0f), {});
  engine::SceneObject& priceRow =
      b.Node("PriceView", buy.Object(), kCentre, Vec2(0.0f), Vec2(420.0f, 130.0f));
  b.Fill(b.Node("CoinIcon", priceRow, Vec2(0.0f, 0.5f), Vec2(70.0f, 0.0f), Vec2(80.0f, 80.0f)),
         b.Picture("coin"), kWhite, false);
  engine::Text& price =
      b.Label(priceRow, "Price", "0", kCentre, Vec2(30.0f, 0.0f), Vec2(300.0f, 110.0f), 64.0f);

  engine::Button& toggle = b.MakeButton(cell, "ToggleButton", "Choose", b.Picture("button"), kCalm, kBottom,
                                        Vec2(0.0f, 110.0f), Vec2(420.0f, 130.0f), {});
  toggle.Object().SetActive(false);
  engine::SceneObject& check =
      b.Node("Check", cell, Vec2(1.0f, 1.0f), Vec2(-80.0f, -80.0f), Vec2(110.0f, 110.0f));
  engine::Image& checkImage = b.Fill(check, b.Picture("star"), Vec4(0.4f, 0.9f, 0.4f, 1.0f), false);
  check.SetActive(false);
  engine::SceneObject& socket = b.Node("CenterSocket", cell, kCentre, Vec2(0.0f, 110.0f), Vec2(10.0f, 10.0f));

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
  ctx.templates[ctx.data.storeCellName] = &cell;
  return cell;
}

}  // namespace

void BuildUi(BuildContext& ctx) {
  const SceneData& d = ctx.data;
  UiBuilder b(ctx);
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
  auto area = [&](const char* name, float x0, float x1, const char* icon, float iconX) -> engine::PressArea& {
    engine::SceneObject& obj = scene.CreateObject(name, &areas);
    auto& rect = obj.AddComponent<engine::RectTransform>();
    rect.anchorMin = Vec2(x0, 0.0f);
    rect.anchorMax = Vec2(x1, 0.85f);
    rect.sizeDelta = Vec2(0.0f);
    engine::SceneObject& iconObj =
        b.Node(icon, obj, Vec2(iconX, 0.0f), Vec2(0.0f, 260.0f), Vec2(180.0f, 180.0f));
    b.Fill(iconObj, b.Picture("steering_area"), Vec4(1.0f, 1.0f, 1.0f, 0.45f), false);
    return obj.AddComponent<engine::PressArea>();
  };
  engine::PressArea& left = area("LeftArea", 0.0f, 0.5f, "AreaLeftIcon", 0.3f);
  engine::PressArea& right = area("RightArea", 0.5f, 1.0f, "AreaRightIcon", 0.7f);
  left.onPress.Add(On<&InputController::TurnLeftStarted>(input));
  left.onRelease.Add(On<&InputController::TurnLeftEnded>(input));
  right.onPress.Add(On<&InputController::TurnRightStarted>(input));
  right.onRelease.Add(On<&InputController::TurnRightEnded>(input));
  ui.AreaLeftIcon = left.Object().FindChild("AreaLeftIcon");
  ui.AreaRightIcon = right.Object().FindChild("AreaRightIcon");
  ctx.out.leftArea = &left;
  ctx.out.rightArea = &right;

  engine::Text& score =
      b.Label(gameLayer, "ScoreLabel", "0", kTop, Vec2(0.0f, -170.0f), Vec2(600.0f, 180.0f), 150.0f);
  engine::SceneObject& coins =
      b.Node("CoinsPanel", gameLayer, Vec2(1.0f, 1.0f), Vec2(-200.0f, -90.0f), Vec2(320.0f, 110.0f));
  b.Fill(b.Node("CoinIcon", coins, Vec2(0.0f, 0.5f), Vec2(55.0f, 0.0f), Vec2(90.0f, 90.0f)),
         b.Picture("coin"), kWhite, false);
  // The label starts a little right of the icon, so the digits never touch it.
  engine::Text& coinsLabel =
      b.Label(coins, "CoinsLabel", "0", kCentre, Vec2(80.0f, 0.0f), Vec2(180.0f, 110.0f), 72.0f);
  coinsLabel.alignment = engine::TextAlignment::MiddleLeft;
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
  engine::Image& baseImage = b.Fill(base, b.Picture("joystick_base"), Vec4(1.0f, 1.0f, 1.0f, 0.6f));
  engine::SceneObject& handle = b.Node("JoystickHandle", base, kCentre, Vec2(0.0f), Vec2(140.0f, 140.0f));
  b.Fill(handle, b.Picture("joystick_handle"), kWhite);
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

  // Menu layer.
  engine::SceneObject& menu = b.Stretched("MenuLayer", canvasObj);
  ui.MenuGroup = &menu;
  ctx.out.menuLayer = &menu;
  b.Label(menu, "Title", "CONTRAIL", kTop, Vec2(0.0f, -360.0f), Vec2(1000.0f, 220.0f), 170.0f);
  b.MakeButton(menu, "PlayButton", "PLAY", b.Picture("button"), kAccent, kCentre, Vec2(0.0f, -80.0f),
               Vec2(560.0f, 220.0f), On<&UIController::PlayClicked>(&ui));
  b.MakeButton(menu, "SettingsButton", "", b.Picture("settings"), kWhite, Vec2(0.0f, 1.0f),
               Vec2(110.0f, -110.0f), Vec2(140.0f, 140.0f), On<&UIController::SettingsClicked>(&ui));
  b.MakeButton(menu, "LeaderboardButton", "", b.Picture("trophy"), kWhite, kBottom, Vec2(-300.0f, 260.0f),
               Vec2(170.0f, 170.0f), On<&UIController::LeaderBoardClicked>(&ui));
  engine::Button& shop =
      b.MakeButton(menu, "StoreButton", "", b.Picture("store"), kWhite, kBottom, Vec2(0.0f, 260.0f),
                   Vec2(170.0f, 170.0f), On<&UIController::ShowStore>(&ui));
  b.MakeButton(menu, "RateButton", "", b.Picture("star"), kWhite, kBottom, Vec2(300.0f, 260.0f),
               Vec2(170.0f, 170.0f), On<&UIController::RateButtonClicked>(&ui));
  ui.shopButton = &shop.Object();
  // Nothing shows until the policy is settled and the menu prepared.
  menu.SetActive(false);

  // Popups.
  engine::SceneObject* window = nullptr;
  engine::SceneObject& settings =
      b.Popup(canvasObj, "SettingsPopup", "Settings", Vec2(900.0f, 1100.0f), window);
  auto toggle = [&](const char* name, const char* label, float y, engine::SpritePtr face,
                    engine::Delegate<> click) -> engine::Image& {
    engine::Button& button = b.MakeButton(*window, name, "", std::move(face), kWhite, kTop, Vec2(-230.0f, y),
                                          Vec2(150.0f, 150.0f), click);
    b.Label(*window, std::string(name) + "Label", label, kTop, Vec2(130.0f, y), Vec2(460.0f, 120.0f), 60.0f);
    return *button.Object().GetComponent<engine::Image>();
  };
  ui.MusicButton = &toggle("MusicButton", "Music", -260.0f, ui.MusicOn, On<&UIController::MusicToggled>(&ui));
  ui.SoundsButton =
      &toggle("SoundsButton", "Sounds", -440.0f, ui.SoundsOn, On<&UIController::SoundsToggled>(&ui));
  ui.VibroButton =
      &toggle("VibroButton", "Vibration", -620.0f, ui.VibroOn, On<&UIController::VibroToggled>(&ui));
  // One of the two steering buttons shows: the one of the mode chosen now.
  engine::Button& areaChoice =
      b.MakeButton(*window, "AreaInputButton", "Steer: touch areas", b.Picture("button"), kCalm, kTop,
                   Vec2(0.0f, -810.0f), Vec2(700.0f, 130.0f), On<&UIController::JoystickInputSelected>(&ui));
  engine::Button& joyChoice =
      b.MakeButton(*window, "JoystrickInputButton", "Steer: joystick", b.Picture("button"), kCalm, kTop,
                   Vec2(0.0f, -810.0f), Vec2(700.0f, 130.0f), On<&UIController::AreaInputSelected>(&ui));
  joyChoice.Object().SetActive(false);
  ui.AreaInputButton = areaChoice.Object().GetComponent<engine::Image>();
  ui.JoystrickInputButton = joyChoice.Object().GetComponent<engine::Image>();
  b.MakeButton(*window, "CloseSettingsButton", "", b.Picture("close"), kWhite, Vec2(1.0f, 1.0f),
               Vec2(-70.0f, -70.0f), Vec2(110.0f, 110.0f), On<&UIController::CloseSettingsClicked>(&ui));

  engine::SceneObject& storePanel = b.Popup(canvasObj, "StorePopup", "Store", Vec2(1000.0f, 1400.0f), window);
  engine::SceneObject& viewport =
      b.Node("StoreScroll", *window, kCentre, Vec2(0.0f, -20.0f), Vec2(940.0f, 1000.0f));
  auto& scroll = viewport.AddComponent<engine::ScrollSnap>();
  scroll.pageSpacing = 700.0f;
  b.MakeButton(*window, "CloseStoreButton", "", b.Picture("close"), kWhite, Vec2(1.0f, 1.0f),
               Vec2(-70.0f, -70.0f), Vec2(110.0f, 110.0f), On<&UIController::CloseStore>(&ui));

  engine::SceneObject& gameOver =
      b.Popup(canvasObj, "GameOverPopup", "Game over", Vec2(900.0f, 900.0f), window);
  b.Label(*window, "Offer", "Watch a video to fly on?", kCentre, Vec2(0.0f, 120.0f), Vec2(800.0f, 120.0f),
          56.0f);
  b.MakeButton(*window, "ContinueButton", "Continue", b.Picture("button"), kAccent, kCentre,
               Vec2(0.0f, -80.0f), Vec2(560.0f, 150.0f), On<&UIController::ContinueGameClicked>(&ui));
  b.MakeButton(*window, "DeclineButton", "No, thanks", b.Picture("button"), kQuiet, kCentre,
               Vec2(0.0f, -270.0f), Vec2(560.0f, 130.0f), On<&UIController::DeclineContinueClicked>(&ui));

  engine::SceneObject& restart =
      b.Popup(canvasObj, "RestartPopup", "Game over", Vec2(900.0f, 700.0f), window);
  b.MakeButton(*window, "RestartButton", "Back to menu", b.Picture("button"), kAccent, kCentre,
               Vec2(0.0f, -60.0f), Vec2(600.0f, 150.0f), On<&UIController::DeclineContinueClicked>(&ui));

  engine::SceneObject& policyPanel =
      b.Popup(canvasObj, "PolicyPopup", "Before you fly", Vec2(940.0f, 1300.0f), window);
  engine::Text& body = b.Label(*window, "Text",
                               "Contrail keeps your settings, coins and scores on this device only. Read the "
                               "privacy policy and the terms, then accept them to play.",
                               kTop, Vec2(0.0f, -420.0f), Vec2(820.0f, 420.0f), 50.0f);
  body.alignment = engine::TextAlignment::UpperCenter;
  b.MakeButton(*window, "PrivacyButton", "Privacy policy", b.Picture("button"), kQuiet, kCentre,
               Vec2(0.0f, -90.0f), Vec2(620.0f, 120.0f), On<&UIController::ShowPrivacyPolicy>(&ui));
  b.MakeButton(*window, "TermsButton", "Terms of use", b.Picture("button"), kQuiet, kCentre,
               Vec2(0.0f, -240.0f), Vec2(620.0f, 120.0f), On<&UIController::ShowTermsAndConditions>(&ui));
  b.MakeButton(*window, "AcceptPolicyButton", "Accept", b.Picture("button"), kAccent, kBottom,
               Vec2(-200.0f, 130.0f), Vec2(340.0f, 140.0f), On<&UIController::AcceptPolicyScreen>(&ui));
  b.MakeButton(*window, "RejectPolicyButton", "Decline", b.Picture("button"), kQuiet, kBottom,
               Vec2(200.0f, 130.0f), Vec2(340.0f, 140.0f), On<&UIController::RejectPolicyScreen>(&ui));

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

  Makers makers(b);
  BuildComfortUi(ctx, makers, canvasObj);
}

}  // namespace contrail::content
