// SPDX-License-Identifier: MIT
#include "engine/rect_transform.h"

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

namespace {
Rect WholeScreen() {
  // Runtime::Get() aborts when there is no runtime, so layout falls back to a fixed size here.
  if (!Runtime::Exists()) return Rect{0, 0, 540.0f, 960.0f};
  const Input& in = Runtime::Get().GetInput();
  return Rect{0, 0, in.ScreenWidth(), in.ScreenHeight()};
}
}  // namespace

Canvas* RectTransform::GetCanvas() const {
  for (SceneObject* o = &Object(); o; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

float RectTransform::ScaleFactor() const {
  Canvas* c = GetCanvas();
  return c ? c->ScaleFactor() : 1.0f;
}

Rect RectTransform::ParentRect() const {
  // Plain objects between widgets (a group that is only switched on and off)
  // are looked through.
  for (SceneObject* p = Object().Parent(); p; p = p->Parent()) {
    if (auto* c = p->GetComponent<Canvas>()) return c->ScreenRect();
    // Recurses upwards: the parent works out its own rectangle the same way, and nothing is
    // cached.
    if (auto* rt = p->GetComponent<RectTransform>()) return rt->ScreenRect();
  }
  return WholeScreen();
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  const Vec2 lo = parent.Min() + anchorMin * parent.Size();
  const Vec2 hi = parent.Min() + anchorMax * parent.Size();
  // The pivot's fraction is taken inside the anchor box; when both anchors coincide, the pivot has
  // no effect here.
  return lo + (hi - lo) * pivot;
}

Rect RectTransform::ScreenRect() const {
  // A canvas's own rectangle is the screen, whatever its layout fields say.
  if (auto* c = Object().GetComponent<Canvas>()) return c->ScreenRect();
  const Rect parent = ParentRect();
  const float scale = ScaleFactor();
  const Vec2 anchorSize = (anchorMax - anchorMin) * parent.Size();
  // For a parent 540 wide at x 0, anchors 0 to 1, sizeDelta -40 and scale 0.5, the width is 540 -
  // 20 = 520. With a centred pivot and no offset, the pivot lands at 270 and the left edge at 10.
  const Vec2 size = anchorSize + sizeDelta * scale;
  const Vec2 pivotPoint = AnchorReference(parent) + anchoredPosition * scale;
  const Vec2 lo = pivotPoint - size * pivot;
  return Rect{lo.x, lo.y, size.x, size.y};
}

Vec2 RectTransform::ScreenPosition() const {
  const Rect r = ScreenRect();
  return r.Min() + r.Size() * pivot;
}

void RectTransform::SetScreenPosition(Vec2 screenPoint) {
  if (Object().GetComponent<Canvas>()) return;
  const float scale = ScaleFactor();
  // Solves ScreenRect's pivotPoint for anchoredPosition, so the anchors and size stay as they are.
  anchoredPosition = (screenPoint - AnchorReference(ParentRect())) / scale;
}

}  // namespace engine
