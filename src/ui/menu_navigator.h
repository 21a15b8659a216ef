// SPDX-License-Identifier: MIT
#pragma once
/// Menus without a mouse: a focus ring on one button of the screen in front
/// (the first open popup, else the main menu), moved by the arrow keys (a
/// controller's d-pad or left stick) to the nearest button that way on the
/// screen, pressed by Enter or Space (a controller's A). In the store, left
/// and right turn its pages. Play has the focus whenever the menu opens.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Button;
class RectTransform;
class SceneObject;
class ScrollSnap;
}  // namespace engine

namespace sdk {
class LocalGameServices;
}

namespace contrail {

class PopupController;

class MenuNavigator : public engine::Behaviour {
 public:
  PopupController* popupController = nullptr;
  /// The main menu's layer.
  engine::SceneObject* menuLayer = nullptr;
  /// The button focused when the menu opens.
  engine::SceneObject* defaultButton = nullptr;
  /// The store's pages, turned by left and right while the store is in front.
  engine::ScrollSnap* storeScroll = nullptr;
  /// Its cells are named this, followed by their page.
  std::string storeCellPrefix = "StoreCell";
  engine::SceneObject* storePanel = nullptr;
  /// The game-services screens drawn by the game (a desktop's): Back and
  /// Enter close them. Unset where the platform's own screens take the keys.
  sdk::LocalGameServices* gameServices = nullptr;
  /// The ring drawn over the focused button; hidden while nothing has focus.
  engine::RectTransform* ring = nullptr;
  /// Canvas units the ring stands out around the button.
  float ringMargin = 14.0f;
  /// The keys move and press nothing (a key is being chosen for a control).
  bool suspended = false;
  /// The ring shows only once a key has moved or pressed something (a touch
  /// screen's player has no use for it until then).
  bool hiddenUntilKey = false;
  /// Whether a menu key (an arrow, Enter or Space) has been pressed.
  bool KeysUsed() const { return keysUsed_; }

  /// The button with the focus now (null: none).
  engine::Button* Focused() const { return focused_; }
  /// Moves the focus toward `direction` (screen axes, y up); false when no button lies that way.
  bool Move(engine::Vec2 direction);
  /// Presses the focused button, as a tap would.
  bool Press();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(popupController);
    v(menuLayer);
    v(defaultButton);
    v(storeScroll);
    v(storePanel);
    v(gameServices);
    v(ring);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnFrame() override;

 private:
  /// The object whose buttons take the focus now, or null.
  engine::SceneObject* FrontLayer() const;
  void CollectButtons(engine::SceneObject* layer);
  void FocusDefault(engine::SceneObject* layer);
  /// Focuses the button whose middle is nearest `point` (none when there is none).
  void FocusNearest(engine::Vec2 point);
  void PlaceRing();
  bool TurnStorePage(int step);

  engine::SceneObject* layer_ = nullptr;
  engine::Button* focused_ = nullptr;
  /// The middle of the focused button when last seen, in screen pixels.
  engine::Vec2 focusedAt_{0.0f};
  bool keysUsed_ = false;
  std::vector<engine::Button*> buttons_;
  std::vector<engine::Button*> scratch_;

  ENGINE_COMPONENT(MenuNavigator)
};

}  // namespace contrail
