// SPDX-License-Identifier: MIT
#include "content/hit_feel.h"

#include <algorithm>
#include <cmath>

#include "engine/gui.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/camera_effects_controller.h"
#include "world/visual_effects_controller.h"

namespace contrail::content {

float HitFeel::ShareAt(float distance) {
  if (!(distance >= 0.0f)) return 0.0f;
  const float near = std::clamp(1.0f - distance / kReach, 0.0f, 1.0f);
  // Felt strongly close by and fading fast with distance, as a blast's push does.
  return near * near;
}

void HitFeel::OnStart() {
  if (!Object().GetScene().GetRuntime().GetOptions().presentsMedia || !effects) return;
  white_ = engine::MakeSprite("flash", engine::Vec4(1.0f));
  effects->shown = [this](GameplayObjectType type, engine::Vec3 where) {
    if (type == GameplayObjectType::ExplosionEffect) Felt(where);
  };
}

void HitFeel::OnDestroy() {
  if (effects) effects->shown = nullptr;
}

void HitFeel::Felt(engine::Vec3 where) {
  if (!plane || !IsActiveAndEnabled()) return;
  engine::Vec3 apart = where - plane->GetTransform().Position();
  apart.y = 0.0f;
  const float share = ShareAt(glm::length(apart));
  if (share <= 0.0f) return;
  if (shake) shake->ShakeCamera(share);
  const double now = Object().GetScene().GetRuntime().GetTime().time;
  // A second blast during a flash lights it again, never dimmer than it is.
  const float left =
      flashAt_ < 0.0 ? 0.0f : flashShare_ * std::max(0.0f, 1.0f - float(now - flashAt_) / kFlashSeconds);
  flashShare_ = std::max(share, left);
  flashAt_ = now;
}

void HitFeel::OnGui() {
  if (flashAt_ < 0.0 || !white_) return;
  engine::Runtime& rt = Object().GetScene().GetRuntime();
  const float t = static_cast<float>(rt.GetTime().time - flashAt_) / kFlashSeconds;
  if (t >= 1.0f) {
    flashAt_ = -1.0;
    return;
  }
  const float fade = (1.0f - t) * (1.0f - t);
  const engine::Vec2 screen = rt.GetInput().ScreenSize();
  // Warm white, as the fireball's light.
  engine::Gui::DrawTexture(engine::Rect{0.0f, 0.0f, screen.x, screen.y}, *white_,
                           engine::ScaleMode::StretchToFill, true,
                           engine::Vec4(1.0f, 0.93f, 0.78f, kFlashOpacity * flashShare_ * fade));
}

}  // namespace contrail::content
