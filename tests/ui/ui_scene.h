// SPDX-License-Identifier: MIT
#pragma once
/// A main screen as the game's scene lays it out, small enough for tests: the
/// two layers, the settings and steering buttons, the labels, the store
/// button, five popup panels, the game mode, and optionally the policy consent.
/// It also keeps one log, in order, of the bus raises and the popups' opens and
/// closes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus_observer.h"
#include "core/game_events_system.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "flight/input_controller.h"
#include "game/game_mode.h"
#include "ui/policy_controller.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"

namespace contrail::test {

/// "open Store", "close Store", and "<event> <payload>" for every raise.
class EventLog final : public BusObserver {
 public:
  // Raises and popup changes go into this one vector, so a test can check which of the two came
  // first and not just that both happened.
  std::vector<std::string> lines;

  // The destructor passes nullptr and not an earlier observer, so a test should keep one log alive
  // at a time.
  EventLog() { SetBusObserver(this); }
  ~EventLog() override { SetBusObserver(nullptr); }
  // The bus is given the address of this object. A copy would gather lines of its own, and its
  // destructor would clear the observer while the original is still in use.
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The blank is added whatever the payload is, so an event with an empty payload still ends in a
  // blank and an exact comparison has to include it.
  void OnRaise(const char*, const char*, const char* eventName, const std::string& payloadText) override {
    // Copied into a std::string so that the comparisons below compare text and not pointers.
    const std::string event = eventName;
    // The frame's running numbers would drown what the tests look at.
    if (event == "ScoreChanged" || event == "CoinsCountChanged") return;
    lines.push_back(event + " " + payloadText);
  }
  // Bound to the popup controller's popupShown in UiScene::Build, so the opens and closes appear
  // once a scene has been built with this log.
  void OnPopup(bool opened, PopupTitle title) {
    lines.push_back(std::string(opened ? "open " : "close ") + ToString(title));
  }
  /// The lines that begin with `prefix`, in order.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 can match at the very start only: "open " picks "open Store" but not a
    // line that has those letters further in. An empty prefix returns the whole log.
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// Declared outside UiScene because Build uses Options() as a default argument. The default member
// initializers of a nested struct are not usable there until the enclosing class is complete.
struct UiSceneOptions {
  bool withPolicy = false;
  bool isDebug = false;
  // Read only when withPolicy is set. False leaves the policy's uIController null while the UI
  // controller still points at the policy.
  bool policyKnowsScreen = true;
};

// The raw pointers own nothing: Build fills them with objects created in the scene it is given, so
// they are null before Build and usable only while those objects live.
struct UiScene {
  using Options = UiSceneOptions;

  engine::SceneObject* plane = nullptr;
  InputController* planeInput = nullptr;
  engine::SceneObject* menuGroup = nullptr;
  engine::SceneObject* gameGroup = nullptr;
  engine::SceneObject* joyStick = nullptr;
  engine::SceneObject* areaLeftIcon = nullptr;
  engine::SceneObject* areaRightIcon = nullptr;
  engine::Image* musicButton = nullptr;
  engine::Image* soundsButton = nullptr;
  engine::Image* vibroButton = nullptr;
  engine::Image* areaInputButton = nullptr;
  engine::Image* joystickInputButton = nullptr;
  engine::Text* scoreLabel = nullptr;
  engine::Text* coinsLabel = nullptr;
  engine::SceneObject* shopButton = nullptr;
  // Indexed by the numeric value of PopupTitle, as Panel and the popupsData loop in Build do.
  engine::SceneObject* panels[5] = {};
  GameMode* gameMode = nullptr;
  PopupController* popups = nullptr;
  UIController* ui = nullptr;
  // Stays null unless the scene is built with withPolicy.
  PolicyController* policy = nullptr;

  // Build hands these same pointers to the UI controller, so a test can compare the sprite a
  // button shows with them.
  engine::SpritePtr musicOn = engine::MakeSprite("MusicOn");
  engine::SpritePtr musicOff = engine::MakeSprite("MusicOff");
  engine::SpritePtr soundsOn = engine::MakeSprite("SoundsOn");
  engine::SpritePtr soundsOff = engine::MakeSprite("SoundsOff");
  engine::SpritePtr vibroOn = engine::MakeSprite("VibroOn");
  engine::SpritePtr vibroOff = engine::MakeSprite("VibroOff");

  // There is no bounds check, so the title's value must lie between 0 and 4.
  engine::SceneObject* Panel(PopupTitle title) const { return panels[static_cast<int>(title)]; }

  /// Builds the objects in `scene`; the hooks run with the next frame.
  void Build(engine::Scene& scene, EventLog& log, const Options& options = Options()) {
    plane = &scene.CreateObject("Plane");
    planeInput = &plane->AddComponent<InputController>();

    menuGroup = &scene.CreateObject("MenuGroup");
    gameGroup = &scene.CreateObject("GameGroup");
    joyStick = &scene.CreateObject("JoyStick");
    areaLeftIcon = &scene.CreateObject("AreaLeftIcon");
    areaRightIcon = &scene.CreateObject("AreaRightIcon");
    // Nothing is on screen until the menu is prepared.
    for (auto* layer : {menuGroup, gameGroup, joyStick}) layer->SetActive(false);

    musicButton = &ImageOn(scene, "MusicButton");
    soundsButton = &ImageOn(scene, "SoundsButton");
    vibroButton = &ImageOn(scene, "VibroButton");
    areaInputButton = &ImageOn(scene, "AreaInputButton");
    // The object name has the same spelling as the UIController field it ends up in, and a lookup
    // by name must use it letter for letter.
    joystickInputButton = &ImageOn(scene, "JoystrickInputButton");
    scoreLabel = &scene.CreateObject("ScoreLabel").AddComponent<engine::Text>();
    coinsLabel = &scene.CreateObject("CoinsLabel").AddComponent<engine::Text>();
    shopButton = &scene.CreateObject("StoreButton");
    // A known starting place that is not zero, from which a test can tell whether the button was
    // moved.
    shopButton->AddComponent<engine::RectTransform>().anchoredPosition = engine::Vec2(30.0f, 200.0f);

    // The order matters: the name at index i belongs to the PopupTitle with value i. Swapping two
    // names would put an object under the wrong title.
    const char* panelNames[5] = {"SettingsPanel", "StorePanel", "GameOverPanel", "RestartPanel",
                                 "PolicyPanel"};
    for (int i = 0; i < 5; ++i) {
      panels[i] = &scene.CreateObject(panelNames[i]);
      // With the panels switched off here, VisiblePanels starts out empty.
      panels[i]->SetActive(false);
    }

    auto& controllers = scene.CreateObject("Controllers");
    // The game mode, popups and UI share one object. Their fields are filled in after
    // AddComponent, which works because the hooks wait for the next frame; the wiring has to be
    // finished before that first tick.
    gameMode = &controllers.AddComponent<GameMode>();
    gameMode->Player = plane;
    gameMode->isDebug = options.isDebug;
    popups = &controllers.AddComponent<PopupController>();
    for (int i = 0; i < 5; ++i) popups->popupsData.push_back({static_cast<PopupTitle>(i), panels[i]});
    // The delegate holds the address of the log, so the log must stay alive as long as popups can
    // still open or close.
    popups->popupShown.Add(engine::Delegate<bool, PopupTitle>::From<&EventLog::OnPopup>(&log));

    ui = &controllers.AddComponent<UIController>();
    ui->gameMode = gameMode;
    ui->MenuGroup = menuGroup;
    ui->GameGroup = gameGroup;
    ui->JoyStick = joyStick;
    ui->AreaLeftIcon = areaLeftIcon;
    ui->AreaRightIcon = areaRightIcon;
    ui->MusicOn = musicOn;
    ui->MusicOff = musicOff;
    ui->SoundsOn = soundsOn;
    ui->SoundsOff = soundsOff;
    ui->VibroOn = vibroOn;
    ui->VibroOff = vibroOff;
    ui->MusicButton = musicButton;
    ui->SoundsButton = soundsButton;
    ui->VibroButton = vibroButton;
    ui->JoystrickInputButton = joystickInputButton;
    ui->AreaInputButton = areaInputButton;
    ui->ScoreLabel = scoreLabel;
    ui->CoinsLabel = coinsLabel;
    ui->InputController = planeInput;
    ui->shopButton = shopButton;
    // Game mode and UI controller refer to each other, so this half of the link has to wait until
    // both exist.
    gameMode->uIController = ui;

    if (options.withPolicy) {
      policy = &scene.CreateObject("Policy").AddComponent<PolicyController>();
      policy->privacyPolicyUrl = "https://example.com/privacy";
      policy->termsAndConditionsUrl = "https://example.com/terms";
      // The null case lets a test run the consent without a main screen to talk to.
      policy->uIController = options.policyKnowsScreen ? ui : nullptr;
      policy->gameMode = gameMode;
      ui->policyController = policy;
    }
  }

  /// Titles of the open popups, first opened first, joined by blanks.
  std::string OpenTitles() const {
    // The separator is added only once something is in the string, so there is no leading blank,
    // and with nothing open the result is empty.
    std::string out;
    for (PopupTitle t : popups->OpenPopupTitles()) out += (out.empty() ? "" : " ") + std::string(ToString(t));
    return out;
  }
  /// Titles whose panels are active, joined by blanks.
  std::string VisiblePanels() const {
    // Reads the panel objects and not the controller's list, and goes by title value and not by
    // opening order. With two popups open it may therefore list them the other way round from
    // OpenTitles.
    std::string out;
    for (int i = 0; i < 5; ++i)
      if (panels[i]->ActiveSelf())
        out += (out.empty() ? "" : " ") + std::string(ToString(static_cast<PopupTitle>(i)));
    return out;
  }

 private:
  static engine::Image& ImageOn(engine::Scene& scene, const std::string& name) {
    return scene.CreateObject(name).AddComponent<engine::Image>();
  }
};

}  // namespace contrail::test
