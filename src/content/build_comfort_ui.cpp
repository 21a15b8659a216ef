// SPDX-License-Identifier: MIT
// The comforts of the interface: pause, the desktop's quit question, the
// achievements button. Layout in reference pixels of a 1080 × 1920 screen,
// as the rest of the interface.

#include "content/build_comfort_ui.h"

#include "content/build_context.h"
#include "content/licence_notices.h"
#include "content/ui_style.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/camera_shaker.h"
#include "engine/control_bindings.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/text.h"
#include "services/play_games.h"
#include "ui/comfort_settings.h"
#include "ui/controls_screen.h"
#include "ui/language_chooser.h"
#include "ui/licences_screen.h"
#include "ui/menu_navigator.h"
#include "ui/pause_controller.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"

namespace contrail::content {

namespace comfort_ui {

using engine::Vec2;
using engine::Vec4;

const Vec2 kCentre{0.5f, 0.5f};
// Anchors count from the parent's bottom left, so y = 1 is the top edge and offsets down from it
// are negative.
const Vec2 kTopLeft{0.0f, 1.0f};

// Shortens the binding of a member function to its receiver; the method is fixed at compile time,
// so each handler below is one expression.
template <auto Method, class T>
engine::Delegate<> On(T* receiver) {
  return engine::Delegate<>::template From<Method>(receiver);
}

// A plain function, since the menu icon's click has no receiver object to bind to.
void ShowAchievements() { PlayGames::ShowAchievementsUI(); }

/// The string table's key of an action's name: "controls.action.steer_left"
/// for SteerLeft.
std::string ActionKey(engine::ControlAction action) {
  std::string key = "controls.action.";
  const std::string_view id = engine::ControlBindings::Id(action);
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0) key += '_';
      key += static_cast<char>(c - 'A' + 'a');
    } else {
      key += c;
    }
  }
  return key;
}

/// The focus ring: four bars round the focused button, over everything else
/// on the canvas (it is made last), taking no taps.
MenuNavigator& BuildNavigator(BuildContext& ctx, engine::SceneObject& canvas) {
  // The navigator is made before the settings because the controls screen keeps a pointer to it.
  // Its ring is filled in later, by BuildFocusRing.
  auto& nav = canvas.AddComponent<MenuNavigator>();
  nav.popupController = ctx.out.popupController;
  nav.menuLayer = ctx.out.menuLayer;
  // Found by name, so renaming the button in the menu layer needs the same change here.
  nav.defaultButton = ctx.out.menuLayer->FindChild("PlayButton");
  engine::SceneObject* store = canvas.FindChild("StorePopup");
  nav.storePanel = store;
  // A scene without the store popup, or without its scroll area, leaves storeScroll as it was.
  // When the popup exists, it must have a child named Window.
  if (engine::SceneObject* scroll = store ? store->FindChild("Window")->FindChild("StoreScroll") : nullptr)
    nav.storeScroll = scroll->GetComponent<engine::ScrollSnap>();
  if (ctx.runtime.GetOptions().presentsMedia) nav.gameServices = ctx.out.gameServices;
  return nav;
}

/// Made after every panel, so it is drawn over them.
void BuildFocusRing(UiBuilder& w, engine::SceneObject& canvas, MenuNavigator& nav) {
  engine::SceneObject& ring = w.Node("FocusRing", canvas, Vec2(0.0f), Vec2(0.0f), Vec2(10.0f, 10.0f));
  const float t = 10.0f;
  // Each bar is stretched along one edge by its two anchors, so a size of 0 means the full length
  // of that edge and t is the thickness. The pivot lies on the same edge, which keeps the bar
  // inside the ring: for a ring of 300 × 100, Top is 300 × 10.
  const struct {
    const char* name;
    Vec2 min, max, pivot, size;
  } bars[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, t}},
              {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, t}},
              {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {t, 0}},
              {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {t, 0}}};
  for (const auto& bar : bars) {
    engine::SceneObject& obj =
        w.Node(std::string("FocusRing") + bar.name, ring, Vec2(0.0f), Vec2(0.0f), bar.size);
    auto* rect = obj.GetComponent<engine::RectTransform>();
    // Node takes a single anchor point, so the stretch between two anchors has to be set
    // afterwards.
    rect->anchorMin = bar.min;
    rect->anchorMax = bar.max;
    rect->pivot = bar.pivot;
    rect->sizeDelta = bar.size;
    auto& image = obj.AddComponent<engine::Image>();
    image.color = Vec4(1.0f, 0.86f, 0.3f, 1.0f);
    // Without this the bars would catch taps meant for the button they surround.
    image.raycastTarget = false;
  }
  ring.SetActive(false);
  nav.ring = ring.GetComponent<engine::RectTransform>();
}

// What a volume step takes taps over: 44 points on a 360-point-wide phone.
const Vec2 kVolumeTouch{124.0f, 124.0f};

/// A volume bar with a step down and a step up on either side and its
/// percentage after them, inside the window; the bar's filled part is
/// returned. Each step takes taps over more than it shows (kVolumeTouch),
/// enough for a finger on the narrowest phone.
engine::RectTransform& VolumeBar(UiBuilder& w, engine::SceneObject& window, const std::string& name, float y,
                                 engine::Delegate<> down, engine::Delegate<> up, engine::Text*& value) {
  const float downX = -120.0f, barX = -40.0f, upX = 260.0f, valueX = 385.0f;
  auto step = [&](const char* which, const char* text, float x, engine::Delegate<> click) {
    engine::Button& button = w.MakeButton(window, {.name = name + which + "Button",
                                                   .text = text,
                                                   .face = w.Picture("round_button"),
                                                   .color = style::kQuiet,
                                                   .anchor = Vec2(0.5f, 1.0f),
                                                   .pos = Vec2(x, y),
                                                   .size = Vec2(96.0f, 96.0f),
                                                   .onClick = click,
                                                   .textColor = style::kInk});
    w.Fill(w.Node(name + which + "HitArea", button.Object(), kCentre, Vec2(0.0f), kVolumeTouch), nullptr,
           Vec4(0.0f), true);
  };
  step("Down", "-", downX, down);
  engine::SceneObject& track =
      w.Node(name + "Bar", window, Vec2(0.5f, 1.0f), Vec2(barX + 110.0f, y), Vec2(220.0f, 26.0f));
  auto& trackImage = track.AddComponent<engine::Image>();
  trackImage.color = Vec4(0.0f, 0.0f, 0.0f, 0.45f);
  trackImage.raycastTarget = false;
  engine::SceneObject& fill = w.Node(name + "Fill", track, Vec2(0.0f, 0.5f), Vec2(0.0f), Vec2(220.0f, 26.0f));
  auto& fillImage = fill.AddComponent<engine::Image>();
  fillImage.color = style::kAccent;
  fillImage.raycastTarget = false;
  step("Up", "+", upX, up);
  value = &w.Label(window, name + "Value", "100 %", Vec2(0.5f, 1.0f), Vec2(valueX, y), Vec2(110.0f, 70.0f),
                   38.0f);
  return *fill.GetComponent<engine::RectTransform>();
}

/// The licences screen and the settings' button to it: the notices a page
/// at a time, in small type on the popup's panel.
void BuildLicences(BuildContext& ctx, UiBuilder& w, engine::SceneObject& canvas,
                   engine::SceneObject& settings) {
  auto& licences = canvas.AddComponent<LicencesScreen>();
  licences.popupController = ctx.out.popupController;
  w.TextButton(settings, "LicencesButton", "settings.licences", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
               Vec2(0.0f, -1370.0f), Vec2(700.0f, 120.0f), On<&LicencesScreen::Open>(&licences));

  engine::SceneObject* screen = nullptr;
  engine::SceneObject& panel =
      w.Popup(canvas, "LicencesPopup", "licences.title", Vec2(1000.0f, 1760.0f), screen);
  // A widget is placed by its anchor's point: the text's top edge, the buttons' bottom edges.
  licences.body = &w.Label(*screen, "LicencesText", "", Vec2(0.5f, 1.0f), Vec2(0.0f, -200.0f),
                           Vec2(940.0f, 1240.0f), 25.0f);
  licences.body->alignment = engine::TextAlignment::UpperLeft;
  licences.pageLabel = &w.Label(*screen, "LicencesPage", "", Vec2(0.5f, 0.0f), Vec2(0.0f, 180.0f),
                                Vec2(200.0f, 100.0f), 40.0f);
  w.TextButton(*screen, "PreviousLicencesButton", "licences.previous", ButtonLook::Quiet, Vec2(0.5f, 0.0f),
               Vec2(-300.0f, 175.0f), Vec2(300.0f, 110.0f), On<&LicencesScreen::PreviousPage>(&licences));
  w.TextButton(*screen, "NextLicencesButton", "licences.next", ButtonLook::Quiet, Vec2(0.5f, 0.0f),
               Vec2(300.0f, 175.0f), Vec2(300.0f, 110.0f), On<&LicencesScreen::NextPage>(&licences));
  w.TextButton(*screen, "CloseLicencesButton", "common.done", ButtonLook::Primary, Vec2(0.5f, 0.0f),
               Vec2(0.0f, 40.0f), Vec2(300.0f, 110.0f), On<&LicencesScreen::Close>(&licences));
  // Lines short enough that the renderer never breaks them again (52
  // characters of 25-unit type, capitals too, fit the text's 940), so each
  // page holds the 40 lines its height has room for.
  licences.SetText(FlowingLicenceNotices(), 52, 40);
  ctx.out.popupController->popupsData.push_back({PopupTitle::Licences, &panel});
}

/// The settings' volumes and screen shake, and (on a desktop) the way to the
/// controls and licences screens.
void BuildSettings(BuildContext& ctx, UiBuilder& w, engine::SceneObject& canvas, MenuNavigator& nav) {
  engine::SceneObject* panel = canvas.FindChild("SettingsPopup");
  engine::SceneObject* window = panel ? panel->FindChild("Window") : nullptr;
  if (!window) return;
  const bool desktop = ctx.runtime.GetOptions().presentsMedia;
  // Taller, for the rows below the switches; the rows above keep their
  // places from the window's top.
  auto* windowRect = window->GetComponent<engine::RectTransform>();
  const float extra = desktop ? 560.0f : 220.0f;
  windowRect->sizeDelta.y += extra;

  auto& settings = canvas.AddComponent<ComfortSettings>();
  for (engine::SceneObject* obj : ctx.scene.Objects())
    if (auto* shaker = obj->GetComponent<engine::CameraShaker>()) settings.shaker = shaker;
  if (ctx.out.sound && ctx.out.sound->musicSource)
    ctx.out.sound->musicSource->category = engine::AudioCategory::Music;

  // Each switch's label, and its state's word on the same line, moves up a
  // little to make room for its volume below.
  for (const char* name : {"MusicButton", "SoundsButton"}) {
    engine::SceneObject* button = window->FindChild(name);
    for (engine::SceneObject* moved :
         {window->FindChild(std::string(name) + "Label"), button ? button->FindChild("State") : nullptr}) {
      if (moved) moved->GetComponent<engine::RectTransform>()->anchoredPosition.y += 40.0f;
    }
  }
  const float musicY = -300.0f, soundsY = -480.0f;
  settings.barWidth = 220.0f;
  settings.musicFill =
      &VolumeBar(w, *window, "MusicVolume", musicY, On<&ComfortSettings::MusicVolumeDown>(&settings),
                 On<&ComfortSettings::MusicVolumeUp>(&settings), settings.musicValue);
  settings.soundsFill =
      &VolumeBar(w, *window, "SoundsVolume", soundsY, On<&ComfortSettings::SoundsVolumeDown>(&settings),
                 On<&ComfortSettings::SoundsVolumeUp>(&settings), settings.soundsValue);
  engine::Button& shake = w.TextButton(
      *window, "ScreenShakeButton", "settings.screen_shake.on", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
      Vec2(0.0f, -1070.0f), Vec2(700.0f, 130.0f), On<&ComfortSettings::ScreenShakeToggled>(&settings));
  settings.shakeLabel = shake.Object().GetComponentInChildren<engine::Text>();
  if (!desktop) return;

  // The controls screen: one row per action, its keys and its controller button.
  auto& controls = canvas.AddComponent<ControlsScreen>();
  controls.popupController = ctx.out.popupController;
  controls.navigator = &nav;
  w.TextButton(*window, "ControlsButton", "settings.controls", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
               Vec2(0.0f, -1220.0f), Vec2(700.0f, 120.0f), On<&ControlsScreen::Open>(&controls));
  // The language, named in itself: a tap moves to the next one.
  auto& chooser = window->AddComponent<LanguageChooser>();
  chooser.settings = &settings;
  engine::Button& language =
      w.TextButton(*window, "LanguageButton", "settings.language_choice", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
                   Vec2(0.0f, -1520.0f), Vec2(700.0f, 120.0f), On<&LanguageChooser::Next>(&chooser));
  chooser.label = language.Object().GetComponentInChildren<engine::Text>();
  // The chooser writes it, with the language's name in it.
  chooser.label->key.clear();
  chooser.Show();

  engine::SceneObject* screen = nullptr;
  engine::SceneObject& controlsPanel =
      w.Popup(canvas, "ControlsPopup", "controls.title", Vec2(1000.0f, 1500.0f), screen);
  for (size_t i = 0; i < engine::kControlActionCount; ++i) {
    const auto action = static_cast<engine::ControlAction>(i);
    const float y = -250.0f - 150.0f * static_cast<float>(i);
    const std::string id = engine::ControlBindings::Id(action);
    engine::Text& label = w.Label(*screen, id + "Label", ActionKey(action), Vec2(0.5f, 1.0f),
                                  Vec2(-310.0f, y), Vec2(320.0f, 100.0f), 46.0f);
    label.alignment = engine::TextAlignment::MiddleLeft;
    engine::Button& key = w.TextButton(*screen, id + "KeyButton", "-", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
                                       Vec2(20.0f, y), Vec2(340.0f, 110.0f), {});
    auto& keyChoice = key.Object().AddComponent<ControlChoice>();
    keyChoice.screen = &controls;
    keyChoice.action = action;
    key.onClick.Add(On<&ControlChoice::Choose>(&keyChoice));
    engine::Button& pad = w.TextButton(*screen, id + "PadButton", "-", ButtonLook::Quiet, Vec2(0.5f, 1.0f),
                                       Vec2(345.0f, y), Vec2(270.0f, 110.0f), {});
    auto& padChoice = pad.Object().AddComponent<ControlChoice>();
    padChoice.screen = &controls;
    padChoice.action = action;
    padChoice.controllerButton = true;
    pad.onClick.Add(On<&ControlChoice::Choose>(&padChoice));
    controls.keyLabels[i] = key.Object().GetComponentInChildren<engine::Text>();
    controls.buttonLabels[i] = pad.Object().GetComponentInChildren<engine::Text>();
    controls.keyLabels[i]->fontSize = 40.0f;
    controls.buttonLabels[i]->fontSize = 34.0f;
  }
  w.TextButton(*screen, "ResetControlsButton", "controls.reset", ButtonLook::Quiet, Vec2(0.5f, 0.0f),
               Vec2(-200.0f, 120.0f), Vec2(520.0f, 120.0f), On<&ControlsScreen::ResetToDefaults>(&controls));
  w.TextButton(*screen, "CloseControlsButton", "common.done", ButtonLook::Primary, Vec2(0.5f, 0.0f),
               Vec2(300.0f, 120.0f), Vec2(300.0f, 120.0f), On<&ControlsScreen::Close>(&controls));
  ctx.out.popupController->popupsData.push_back({PopupTitle::Controls, &controlsPanel});
  BuildLicences(ctx, w, canvas, *window);
}

void Build(BuildContext& ctx, UiBuilder& w, engine::SceneObject& canvas) {
  UIController& ui = *ctx.out.uiController;
  PopupController& popups = *ctx.out.popupController;

  auto& pause = canvas.AddComponent<PauseController>();
  pause.gameMode = ctx.out.gameMode;
  pause.uIController = &ui;
  pause.popupController = &popups;
  // A desktop has no store app to rate in: its Rate button opens the game's page.
  if (ctx.runtime.GetOptions().presentsMedia) ui.rateWebUrl = ctx.data.rateWebUrl;
  // A phone's Back on the menu does nothing; a desktop asks before quitting.
  pause.asksBeforeQuitting = ctx.runtime.GetOptions().presentsMedia;
  if (pause.asksBeforeQuitting) pause.gameServices = ctx.out.gameServices;

  // Above the steering areas, so a finger that steers never lands on it.
  engine::Button& pauseButton =
      w.RoundIcon(*ctx.out.gameLayer, "PauseButton", "pause", kTopLeft, Vec2(110.0f, -110.0f), 140.0f,
                  On<&PauseController::PauseClicked>(&pause));
  pause.pauseButton = &pauseButton.Object();
  pauseButton.Object().SetActive(false);

  // Beside the scores and the rating, as one more labelled icon of the menu's row.
  engine::SceneObject* menuIcons = ctx.out.menuLayer->FindChild("MenuIcons");
  w.AddMenuIcon(menuIcons ? *menuIcons : *ctx.out.menuLayer, "AchievementsButton", "menu.awards", "medal",
                engine::Delegate<>::From<&ShowAchievements>());

  engine::SceneObject* window = nullptr;
  engine::SceneObject& pausePanel =
      w.Popup(canvas, "PausePopup", "pause.title", Vec2(860.0f, 760.0f), window);
  w.TextButton(*window, "ResumeButton", "pause.resume", ButtonLook::Primary, kCentre, Vec2(0.0f, 20.0f),
               Vec2(560.0f, 160.0f), On<&PauseController::ResumeClicked>(&pause));
  w.TextButton(*window, "QuitToMenuButton", "pause.quit_to_menu", ButtonLook::Quiet, kCentre,
               Vec2(0.0f, -190.0f), Vec2(560.0f, 130.0f), On<&PauseController::QuitToMenuClicked>(&pause));

  engine::SceneObject& quitPanel = w.Popup(canvas, "QuitPopup", "quit.title", Vec2(860.0f, 560.0f), window);
  // Cancel first: it has the focus, so a stray Enter never quits.
  w.TextButton(*window, "CancelQuitButton", "common.cancel", ButtonLook::Quiet, kCentre, Vec2(200.0f, -60.0f),
               Vec2(340.0f, 140.0f), On<&PauseController::CancelQuitClicked>(&pause));
  w.TextButton(*window, "QuitButton", "quit.quit", ButtonLook::Primary, kCentre, Vec2(-200.0f, -60.0f),
               Vec2(340.0f, 140.0f), On<&PauseController::QuitClicked>(&pause));

  popups.popupsData.push_back({PopupTitle::Pause, &pausePanel});
  popups.popupsData.push_back({PopupTitle::Quit, &quitPanel});

  // The countdown sits over everything, and takes no taps.
  engine::Text& countdown = w.Label(canvas, "ResumeCountdown", "3", kCentre, Vec2(0.0f, 380.0f),
                                    Vec2(600.0f, 420.0f), 360.0f, style::kWhite);
  countdown.raycastTarget = false;
  countdown.Object().SetActive(false);
  pause.countdownLabel = &countdown;

  MenuNavigator& nav = BuildNavigator(ctx, canvas);
  BuildSettings(ctx, w, canvas, nav);
  BuildFocusRing(w, canvas, nav);
}

}  // namespace comfort_ui

void BuildComfortUi(BuildContext& ctx, UiBuilder& widgets, engine::SceneObject& canvas) {
  comfort_ui::Build(ctx, widgets, canvas);
}

}  // namespace contrail::content
