// SPDX-License-Identifier: MIT
#pragma once
/// The root of a UI tree: its rectangle is the whole screen, and it scales a
/// layout made for a reference resolution to the screen, keeping proportions.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/rect_transform.h"

namespace engine {

class Scene;
class SceneObject;
class Image;
class Text;

class Canvas final : public Component {
  ENGINE_COMPONENT(Canvas)

 public:
  /// The screen size the layout was made for, in reference pixels.
  Vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0 matches the width, 1 the height; between, a blend of the two.
  float matchWidthOrHeight = 0.0f;
  /// Canvases with a higher order are drawn over (and hit before) lower ones.
  int sortingOrder = 0;

  /// Screen pixels per reference pixel for the current screen size.
  float ScaleFactor() const;
  /// The same for a given screen size.
  float ScaleFactorFor(Vec2 screenSize) const;
  /// The whole screen, in pixels.
  Rect ScreenRect() const;
};

/// A widget's graphic as the renderer and the hit test see it.
struct UiGraphic {
  SceneObject* object = nullptr;
  Rect rect;
  const Image* image = nullptr;  // at most one of image and text is set
  const Text* text = nullptr;
  /// True when a touch may land on it.
  bool raycastTarget = false;
};

/// Visible widgets' graphics of every canvas in draw order (back to front):
/// canvases by sorting order, then by creation; within a canvas, parents
/// before children and earlier siblings before later ones. Clears `out` first;
/// reuse it across frames to keep the walk allocation-free.
void CollectUiGraphics(const Scene& scene, std::vector<UiGraphic>& out);

}  // namespace engine
