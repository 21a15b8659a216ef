// SPDX-License-Identifier: MIT
#pragma once
/// The screens of the default scene's interface, one builder each, which
/// BuildUi (build_ui.cpp) calls in the order they lie on the canvas: the game
/// layer and the joystick (build_ui_play.cpp), the menu layer
/// (build_ui_menu.cpp), the popups (build_ui_popups.cpp) and the store
/// (build_ui_store.cpp). Each takes the canvas, the screen's controller on
/// it, and returns what the screens after it are wired to.

#include "content/ui_style.h"
#include "engine/delegate.h"
#include "engine/math.h"

namespace engine {
class SceneObject;
class ScrollSnap;
class Text;
}  // namespace engine

namespace contrail {
class UIController;
}  // namespace contrail

namespace contrail::content {

struct BuildContext;

namespace ui_screens {

// The screens' layout is written with these.
using engine::Vec2;
using engine::Vec4;
using style::kBottom;
using style::kCentre;
using style::kTop;

/// A click handler that calls `Method` of `receiver`.
template <auto Method, class T>
engine::Delegate<> On(T* receiver) {
  return engine::Delegate<>::template From<Method>(receiver);
}

/// What the game layer shows that other screens copy.
struct GameLayer {
  engine::Text* score = nullptr;
  /// The score's shadow (a sibling of the score's label).
  engine::SceneObject* scoreShadow = nullptr;
  engine::Text* coins = nullptr;
};

/// The first game's lesson over the play screen (see FirstRunHint).
void BuildFirstRunHint(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvas);

/// The game layer: the steering areas under the score and the coin count.
GameLayer BuildGameLayer(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvas, UIController& ui);
/// The joystick, over the steering areas.
void BuildJoystick(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvas, UIController& ui);
/// The menu layer; returns its coin count.
engine::Text& BuildMenuLayer(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvas, UIController& ui);

/// The settings popup.
engine::SceneObject& BuildSettingsPopup(UiBuilder& b, engine::SceneObject& canvas, UIController& ui);

/// The store popup and the parts the store fills.
struct StorePopup {
  engine::SceneObject* panel = nullptr;
  engine::Text* coins = nullptr;
  engine::ScrollSnap* scroll = nullptr;
};
StorePopup BuildStorePopup(UiBuilder& b, engine::SceneObject& canvas, UIController& ui);

/// The two game-over popups, with a continue offer and without, and the
/// summary of the game that both show.
struct GameOverPopups {
  engine::SceneObject* gameOver = nullptr;
  engine::SceneObject* restart = nullptr;
};
GameOverPopups BuildGameOverPopups(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvas,
                                   UIController& ui, engine::Text& score);

/// The policy popup shown before the first game.
engine::SceneObject& BuildPolicyPopup(UiBuilder& b, engine::SceneObject& canvas, UIController& ui);

/// The store: its cell template and its controller, which fills `scroll`.
void BuildStore(UiBuilder& b, BuildContext& ctx, engine::ScrollSnap& scroll);

}  // namespace ui_screens

}  // namespace contrail::content
