// SPDX-License-Identifier: MIT
#pragma once
/// The layout rectangle of a UI widget: anchors in its parent's rectangle, a
/// pivot, a position relative to the anchors and a size, in the units of the
/// canvas above it (reference pixels, scaled to the screen).

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle in screen pixels, origin bottom left.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Sits next to the object's Transform; the UI reads this one, not the 3D pose.
/// Without a Canvas above it, the parent rectangle is the whole screen at scale 1.
class RectTransform final : public Component {
  ENGINE_COMPONENT(RectTransform)

 public:
  /// Corners of the anchor box, as fractions of the parent rectangle.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of the rectangle that anchoredPosition places, as fractions of its size.
  Vec2 pivot{0.5f, 0.5f};
  /// The pivot's offset from the anchor point, in canvas units.
  Vec2 anchoredPosition{0.0f};
  /// Size minus the anchor box's size, in canvas units (the size itself when
  /// both anchors coincide).
  Vec2 sizeDelta{100.0f, 100.0f};

  /// Where the widget sits on the screen now, in pixels.
  Rect ScreenRect() const;
  /// The rectangle of the nearest widget or canvas above (the screen when
  /// there is none), in pixels; objects without a RectTransform in between
  /// are looked through.
  Rect ParentRect() const;
  /// Pixels per canvas unit of the canvas above (1 without one).
  float ScaleFactor() const;
  /// The nearest canvas on this object or above it, or null.
  Canvas* GetCanvas() const;

  /// The pivot's screen point in pixels.
  Vec2 ScreenPosition() const;
  /// Moves the widget so that its pivot lands on `screenPoint` (pixels).
  void SetScreenPosition(Vec2 screenPoint);

  /// Anchors and pivot at `anchor`, the given position and size.
  void Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  /// Stretched over the whole parent rectangle.
  void Stretch() {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    anchoredPosition = Vec2(0.0f);
    sizeDelta = Vec2(0.0f);
  }

 private:
  Vec2 AnchorReference(const Rect& parent) const;
};

}  // namespace engine
