#pragma once
/// The interface's comforts: the pause popup and its countdown, the pause
/// button, the desktop's quit question, the achievements button, keyboard and
/// controller focus, the volume sliders, the screen-shake switch and the
/// controls screen. They are made with the same widget makers as the rest of
/// the interface, so they share its look.

#include <string>

#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace contrail::content {

struct BuildContext;

/// The interface's widget makers, as build_ui.cpp defines them.
class WidgetMakers {
 public:
  virtual ~WidgetMakers() = default;
  virtual engine::SpritePtr Picture(const std::string& name) = 0;
  virtual engine::SceneObject& Node(const std::string& name, engine::SceneObject& parent, engine::Vec2 anchor,
                                    engine::Vec2 pos, engine::Vec2 size) = 0;
  virtual engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text,
                              engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, float fontSize) = 0;
  virtual engine::Button& MakeButton(engine::SceneObject& parent, const std::string& name, const std::string& text,
                                     engine::SpritePtr face, engine::Vec4 color, engine::Vec2 anchor,
                                     engine::Vec2 pos, engine::Vec2 size, engine::Delegate<> onClick) = 0;
  /// A hidden popup panel with a window of `size`; `window` is set to it.
  virtual engine::SceneObject& Popup(engine::SceneObject& canvas, const std::string& name, const std::string& title,
                                     engine::Vec2 size, engine::SceneObject*& window) = 0;
  /// The accent, calm and quiet button colours.
  virtual engine::Vec4 Accent() const = 0;
  virtual engine::Vec4 Calm() const = 0;
  virtual engine::Vec4 Quiet() const = 0;
};

/// Adds the comforts to the built interface on `canvas` (the object with the
/// screen's controllers). Runs last, once the rest of the interface exists.
void BuildComfortUi(BuildContext& ctx, WidgetMakers& widgets, engine::SceneObject& canvas);

}  // namespace contrail::content
