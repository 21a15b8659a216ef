// SPDX-License-Identifier: MIT
#pragma once
/// Small builders for the screens the shipped services draw over the game
/// (test adverts, the banner strip, the local leaderboard and achievements):
/// a canvas of their own above the game's, boxes, labels and buttons.

#include <string>

#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/text.h"

namespace engine {
class Scene;
class SceneObject;
class Button;
}  // namespace engine

namespace sdk::overlay {

/// Drawn above the game's own canvases.
constexpr int kSortingOrder = 1000;

// The game's interface colours (docs/art.md), so these screens look like its popups.
inline const engine::Vec4 kPanel{1.0f, 0.957f, 0.871f, 1.0f};     // warm cream
inline const engine::Vec4 kInk{0.169f, 0.165f, 0.2f, 1.0f};       // text
inline const engine::Vec4 kInkSoft{0.169f, 0.165f, 0.2f, 0.62f};  // quieter text
inline const engine::Vec4 kAccent{1.0f, 0.42f, 0.29f, 1.0f};      // the main button
inline const engine::Vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};      // coins, scores
inline const engine::Vec4 kBackdrop{0.08f, 0.1f, 0.14f, 0.62f};

/// A picture without pixels that the renderer draws as a shape of its own
/// ("panel", "card", "button", "round_button") or that eases in what lies
/// under it ("backdrop").
engine::SpritePtr Shape(const std::string& name);

/// A popup of the game's kind: a backdrop over the whole parent that takes
/// the touches, and a cream window of `size` in its middle with `title` at
/// its top. Returns the window.
engine::SceneObject& AddPopupWindow(engine::SceneObject& parent, const std::string& name,
                                    const std::string& title, engine::Vec2 size);

/// A new root object with a canvas laid out like the game's first canvas (so
/// layout units match the game's), drawn over every canvas there is now.
engine::SceneObject& CreateCanvas(engine::Scene& scene, const std::string& name);

/// Raises the canvas on `root` above every other canvas of the scene.
void BringToFront(engine::SceneObject& root);

/// A coloured box anchored at `anchor` (also its pivot) of its parent.
engine::SceneObject& AddBox(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size, engine::Vec4 color);
/// A box over the whole parent; it takes the touches that land on it, so the
/// game underneath cannot be tapped through it.
engine::SceneObject& AddCover(engine::SceneObject& parent, const std::string& name, engine::Vec4 color);
/// A label filling its parent. A `text` the string tables have a key for is
/// that key's text, following the language (engine/strings.h); any other is
/// shown as it is. The same holds for the labels of buttons and windows.
engine::Text& AddLabel(engine::SceneObject& parent, const std::string& name, const std::string& text,
                       float fontSize, engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
/// A labelled button; its object is named `name`, so scripts can click it.
/// `face` and `ink` are its colours (the accent with white text by default).
engine::Button& AddButton(engine::SceneObject& parent, const std::string& name, const std::string& label,
                          engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                          engine::Vec4 face = kAccent, engine::Vec4 ink = engine::Vec4(1.0f));

}  // namespace sdk::overlay
