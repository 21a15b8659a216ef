#pragma once
/// Small builders for the screens the shipped services draw over the game
/// (test adverts, the banner strip, the local leaderboard and achievements):
/// a canvas of their own above the game's, boxes, labels and buttons.

#include <string>

#include "engine/math.h"
#include "engine/text.h"

namespace engine {
class Scene;
class SceneObject;
class Button;
}  // namespace engine

namespace sdk::overlay {

/// Drawn above the game's own canvases.
constexpr int kSortingOrder = 1000;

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
/// A label filling its parent.
engine::Text& AddLabel(engine::SceneObject& parent, const std::string& name, const std::string& text, float fontSize,
                       engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
/// A labelled button; its object is named `name`, so scripts can click it.
engine::Button& AddButton(engine::SceneObject& parent, const std::string& name, const std::string& label,
                          engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);

}  // namespace sdk::overlay
