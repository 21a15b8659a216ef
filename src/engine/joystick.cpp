// SPDX-License-Identifier: MIT
#include "engine/joystick.h"

#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

namespace {
Vec2 ClampLength(Vec2 v) {
  const float len = glm::length(v);
  // The negated test also catches a NaN length, which gives the centre.
  if (!(len > 1.0f)) return std::isfinite(len) ? v : Vec2(0.0f);
  return v / len;
}
}  // namespace

void Joystick::SetExternalDirection(Vec2 direction) {
  external_ = ClampLength(direction);
  // A hidden joystick (steering by the screen's halves) is neither drawn nor
  // hit by a touch, and a replay sets its direction at every frame: its
  // handle is placed when it comes back into play, as the enable hook (after
  // the creation hook, the first time) is sure to run then.
  if (Enabled() && !Object().ActiveInHierarchy()) {
    handleDue_ = *external_;
    return;
  }
  PlaceHandle(*external_);
}

void Joystick::OnEnable() {
  if (handleDue_) PlaceHandle(*handleDue_);
}

RectTransform* Joystick::BaseRect() const {
  return baseRect ? baseRect : Object().GetComponent<RectTransform>();
}

RectTransform* Joystick::HandleRect() const {
  if (handleRect) return handleRect;
  const auto& children = Object().Children();
  return children.empty() ? nullptr : children.front()->GetComponent<RectTransform>();
}

void Joystick::OnDrag(Vec2 screenPoint) {
  RectTransform* base = BaseRect();
  if (!base) return;
  const Rect r = base->ScreenRect();
  const Vec2 radius = r.Size() * 0.5f * handleRange;
  if (radius.x <= 0.0f || radius.y <= 0.0f) return;
  // Each axis is scaled by its own radius: a 200 x 100 base with handleRange 0.5 has radius (50,
  // 25), so a finger 25 pixels above the centre gives (0, 1).
  Vec2 d = ClampLength((screenPoint - r.Center()) / radius);
  if (glm::length(d) < deadZone) d = Vec2(0.0f);
  direction_ = d;
  dragged_ = true;
  if (!external_) PlaceHandle(d);
}

void Joystick::OnRelease() {
  dragged_ = false;
  direction_ = Vec2(0.0f);
  if (!external_) PlaceHandle(direction_);
}

void Joystick::PlaceHandle(Vec2 direction) {
  handleDue_.reset();
  RectTransform* base = BaseRect();
  RectTransform* handle = HandleRect();
  if (!base || !handle || handle == base) return;
  // The handle is a child of the base, so canvas units of the base apply.
  const float scale = base->ScaleFactor();
  const Vec2 radius = base->ScreenRect().Size() * 0.5f * handleRange / scale;
  handle->anchoredPosition = direction * radius;
}

Joystick* FindJoystick(const Scene& scene) {
  for (SceneObject* o : scene.Objects()) {
    if (o->IsDestroyed()) continue;
    if (auto* j = o->GetComponent<Joystick>()) return j;
  }
  return nullptr;
}

}  // namespace engine
