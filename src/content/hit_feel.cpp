// SPDX-License-Identifier: MIT
#include "content/hit_feel.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/camera_effects_controller.h"
#include "game/character.h"
#include "ui/ui_controller.h"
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
  planeCharacter_ = plane ? plane->GetComponent<Character>() : nullptr;
  if (planeCharacter_) healthSeen_ = planeCharacter_->currentHealth;
  Object().GetScene().GetRuntime().GetApplication().listeners.Add(
      engine::Delegate<engine::AppEvent, const std::string&>::From<&HitFeel::AppAsked>(this));
}

void HitFeel::OnDestroy() {
  if (effects) effects->shown = nullptr;
  if (planeCharacter_)
    Object().GetScene().GetRuntime().GetApplication().listeners.Remove(
        engine::Delegate<engine::AppEvent, const std::string&>::From<&HitFeel::AppAsked>(this));
  planeCharacter_ = nullptr;
}

void HitFeel::AppAsked(engine::AppEvent event, const std::string&) {
  if (event == engine::AppEvent::Vibrate) ++vibrations_;
}

void HitFeel::OnFrame() {
  if (!planeCharacter_) return;
  const int32_t health = planeCharacter_->currentHealth;
  // Only clouds and missiles cost the plane health, and a cloud's hit buzzes
  // through the game itself (and its trace); a missile's is felt here alike.
  if (health < healthSeen_ && vibrations_ == 0 && ui && ui->VibroEnabled)
    Object().GetScene().GetRuntime().GetApplication().Pulse();
  healthSeen_ = health;
  vibrations_ = 0;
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
