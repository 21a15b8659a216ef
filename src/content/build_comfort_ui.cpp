// The comforts of the interface: pause, the desktop's quit question, the
// achievements button. Layout in reference pixels of a 1080 × 1920 screen,
// as the rest of the interface.

#include "content/build_comfort_ui.h"

#include "content/build_context.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/scroll_snap.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "services/play_games.h"
#include "ui/menu_navigator.h"
#include "ui/pause_controller.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"

namespace contrail::content {

namespace comfort_ui {

using engine::Vec2;
using engine::Vec4;

const Vec2 kCentre{0.5f, 0.5f};
const Vec2 kTopLeft{0.0f, 1.0f};
const Vec2 kTopRight{1.0f, 1.0f};

template <auto Method, class T>
engine::Delegate<> On(T* receiver) {
  return engine::Delegate<>::template From<Method>(receiver);
}

void ShowAchievements() { PlayGames::ShowAchievementsUI(); }

/// The focus ring: four bars round the focused button, over everything else
/// on the canvas (it is made last), taking no taps.
void BuildFocusRing(BuildContext& ctx, WidgetMakers& w, engine::SceneObject& canvas) {
  auto& nav = canvas.AddComponent<MenuNavigator>();
  nav.popupController = ctx.out.popupController;
  nav.menuLayer = ctx.out.menuLayer;
  nav.defaultButton = ctx.out.menuLayer->FindChild("PlayButton");
  engine::SceneObject* store = canvas.FindChild("StorePopup");
  nav.storePanel = store;
  if (engine::SceneObject* scroll = store ? store->FindChild("Window")->FindChild("StoreScroll") : nullptr)
    nav.storeScroll = scroll->GetComponent<engine::ScrollSnap>();
  if (ctx.runtime.GetOptions().presentsMedia) nav.gameServices = ctx.out.gameServices;

  engine::SceneObject& ring = w.Node("FocusRing", canvas, Vec2(0.0f), Vec2(0.0f), Vec2(10.0f, 10.0f));
  const float t = 10.0f;
  const struct {
    const char* name;
    Vec2 min, max, pivot, size;
  } bars[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, t}},
              {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, t}},
              {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {t, 0}},
              {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {t, 0}}};
  for (const auto& bar : bars) {
    engine::SceneObject& obj = w.Node(std::string("FocusRing") + bar.name, ring, Vec2(0.0f), Vec2(0.0f), bar.size);
    auto* rect = obj.GetComponent<engine::RectTransform>();
    rect->anchorMin = bar.min;
    rect->anchorMax = bar.max;
    rect->pivot = bar.pivot;
    rect->sizeDelta = bar.size;
    auto& image = obj.AddComponent<engine::Image>();
    image.color = Vec4(1.0f, 0.86f, 0.3f, 1.0f);
    image.raycastTarget = false;
  }
  ring.SetActive(false);
  nav.ring = ring.GetComponent<engine::RectTransform>();
}

void Build(BuildContext& ctx, WidgetMakers& w, engine::SceneObject& canvas) {
  UIController& ui = *ctx.out.uiController;
  PopupController& popups = *ctx.out.popupController;

  auto& pause = canvas.AddComponent<PauseController>();
  pause.gameMode = ctx.out.gameMode;
  pause.uIController = &ui;
  pause.popupController = &popups;
  // A phone's Back on the menu does nothing; a desktop asks before quitting.
  pause.asksBeforeQuitting = ctx.runtime.GetOptions().presentsMedia;

  // Above the steering areas, so a finger that steers never lands on it.
  engine::Button& pauseButton =
      w.MakeButton(*ctx.out.gameLayer, "PauseButton", "II", w.Picture("round_button"), w.Quiet(), kTopLeft,
                   Vec2(110.0f, -110.0f), Vec2(140.0f, 140.0f), On<&PauseController::PauseClicked>(&pause));
  pause.pauseButton = &pauseButton.Object();
  pauseButton.Object().SetActive(false);

  w.MakeButton(*ctx.out.menuLayer, "AchievementsButton", "", w.Picture("trophy"), w.Accent(), kTopRight,
               Vec2(-110.0f, -110.0f), Vec2(140.0f, 140.0f), engine::Delegate<>::From<&ShowAchievements>());

  engine::SceneObject* window = nullptr;
  engine::SceneObject& pausePanel = w.Popup(canvas, "PausePopup", "Paused", Vec2(860.0f, 760.0f), window);
  w.MakeButton(*window, "ResumeButton", "Resume", w.Picture("button"), w.Accent(), kCentre, Vec2(0.0f, 20.0f),
               Vec2(560.0f, 160.0f), On<&PauseController::ResumeClicked>(&pause));
  w.MakeButton(*window, "QuitToMenuButton", "Quit to menu", w.Picture("button"), w.Quiet(), kCentre,
               Vec2(0.0f, -190.0f), Vec2(560.0f, 130.0f), On<&PauseController::QuitToMenuClicked>(&pause));

  engine::SceneObject& quitPanel = w.Popup(canvas, "QuitPopup", "Quit Contrail?", Vec2(860.0f, 560.0f), window);
  w.MakeButton(*window, "QuitButton", "Quit", w.Picture("button"), w.Accent(), kCentre, Vec2(-200.0f, -60.0f),
               Vec2(340.0f, 140.0f), On<&PauseController::QuitClicked>(&pause));
  w.MakeButton(*window, "CancelQuitButton", "Cancel", w.Picture("button"), w.Quiet(), kCentre,
               Vec2(200.0f, -60.0f), Vec2(340.0f, 140.0f), On<&PauseController::CancelQuitClicked>(&pause));

  popups.popupsData.push_back({PopupTitle::Pause, &pausePanel});
  popups.popupsData.push_back({PopupTitle::Quit, &quitPanel});

  // The countdown sits over everything, and takes no taps.
  engine::Text& countdown =
      w.Label(canvas, "ResumeCountdown", "3", kCentre, Vec2(0.0f, 380.0f), Vec2(600.0f, 420.0f), 360.0f);
  countdown.raycastTarget = false;
  countdown.Object().SetActive(false);
  pause.countdownLabel = &countdown;

  BuildFocusRing(ctx, w, canvas);
}

}  // namespace comfort_ui

void BuildComfortUi(BuildContext& ctx, WidgetMakers& widgets, engine::SceneObject& canvas) {
  comfort_ui::Build(ctx, widgets, canvas);
}

}  // namespace contrail::content
