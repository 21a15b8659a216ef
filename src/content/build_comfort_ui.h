// SPDX-License-Identifier: MIT
#pragma once
/// The interface's comforts: the pause popup and its countdown, the pause
/// button, the desktop's quit question, the achievements button, keyboard and
/// controller focus, the volume sliders, the screen-shake switch and the
/// controls screen. They are made with the interface's own builder, so they
/// share its look.

namespace engine {
class SceneObject;
}  // namespace engine

namespace contrail::content {

struct BuildContext;
class UiBuilder;

/// Adds the comforts to the built interface on `canvas` (the object with the
/// screen's controllers). Runs last, once the rest of the interface exists.
void BuildComfortUi(BuildContext& ctx, UiBuilder& widgets, engine::SceneObject& canvas);

}  // namespace contrail::content
