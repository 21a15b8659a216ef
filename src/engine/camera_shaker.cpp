// SPDX-License-Identifier: MIT
#include "engine/camera_shaker.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

namespace {

// Integer hash to a gradient in -1 … 1 (our own, so every platform agrees).
float Gradient(int32_t i) {
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  h *= 0xC2B2AE3Du;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 8388607.5f - 1.0f;
}

// Smooth gradient noise, roughly -1 … 1, continuous with a continuous slope.
float Noise(float x) {
  const float cell = std::floor(x);
  const float f = x - cell;
  const int32_t i = static_cast<int32_t>(cell);
  const float a = Gradient(i) * f;
  const float b = Gradient(i + 1) * (f - 1.0f);
  const float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  return 2.0f * (a + (b - a) * fade);
}

// Far enough apart along the noise that the six channels of a shake, and
// successive shakes, do not move together.
constexpr float kChannelSpacing = 53.37f;
constexpr float kShakeSpacing = 7.91f;

}  // namespace

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  if (!IsActiveAndEnabled()) return;
  if (shakes_.empty()) {
    const Transform& t = GetTransform();
    restPosition_ = writtenPosition_ = t.LocalPosition();
    restRotation_ = writtenRotation_ = t.LocalRotation();
    lastPositionOffset_ = Vec3(0.0f);
    lastRotationOffset_ = Quat(1, 0, 0, 0);
    rotationWritten_ = false;
    if (shakes_.capacity() == 0) shakes_.reserve(8);
  }
  Shake s;
  s.magnitude = std::isfinite(magnitude) ? magnitude : 0.0f;
  s.roughness = std::isfinite(roughness) ? std::max(roughness, 0.0f) : 0.0f;
  s.fadeInTime = std::isfinite(fadeInTime) ? std::max(fadeInTime, 0.0f) : 0.0f;
  s.fadeOutTime = std::isfinite(fadeOutTime) ? std::max(fadeOutTime, 0.0f) : 0.0f;
  // Kept small so the noise is read where floats are still fine-grained.
  s.seed = std::fmod(static_cast<float>(shakeSerial_++) * kShakeSpacing, 1000.0f) + 0.5f;
  shakes_.push_back(s);
}

float CameraShaker::Envelope(const Shake& s) {
  if (s.age < s.fadeInTime) return s.age / s.fadeInTime;
  if (s.fadeOutTime <= 0.0f) return 0.0f;
  return Clamp01(1.0f - (s.age - s.fadeInTime) / s.fadeOutTime);
}

void CameraShaker::StopAll() {
  if (shakes_.empty()) return;
  shakes_.clear();
  Restore();
}

void CameraShaker::Restore() {
  if (!drawnOnly) {
    Transform& t = GetTransform();
    t.SetLocalPosition(restPosition_);
    if (rotationWritten_) t.SetLocalRotation(restRotation_);
  }
  lastPositionOffset_ = Vec3(0.0f);
  lastRotationOffset_ = Quat(1, 0, 0, 0);
  rotationWritten_ = false;
}

void CameraShaker::OnFrame() {
  if (shakes_.empty()) return;
  Transform& t = GetTransform();
  // Someone else placed the object since the last frame: shake around the new
  // place (placements are absolute far more often than nudges).
  if (!drawnOnly) {
    if (t.LocalPosition() != writtenPosition_) restPosition_ = t.LocalPosition();
    if (rotationWritten_ && t.LocalRotation() != writtenRotation_) restRotation_ = t.LocalRotation();
  }

  const float dt = Object().GetScene().GetRuntime().GetTime().deltaTime;
  Vec3 position(0.0f);
  Vec3 angles(0.0f);
  for (Shake& s : shakes_) {
    s.age += std::max(dt, 0.0f);
    const float amount = s.magnitude * Envelope(s);
    if (amount == 0.0f) continue;
    const float x = s.seed + s.age * s.roughness;
    position += amount * Vec3(Noise(x), Noise(x + kChannelSpacing), Noise(x + 2 * kChannelSpacing));
    angles += amount * Vec3(Noise(x + 3 * kChannelSpacing), Noise(x + 4 * kChannelSpacing),
                            Noise(x + 5 * kChannelSpacing));
  }
  std::erase_if(shakes_, [](const Shake& s) { return s.age >= s.fadeInTime + s.fadeOutTime; });
  if (shakes_.empty()) {
    Restore();
    return;
  }

  lastPositionOffset_ = position * positionInfluence * strength;
  if (drawnOnly) {
    lastRotationOffset_ = shakeRotation ? Euler(angles * rotationInfluence * strength) : Quat(1, 0, 0, 0);
    return;
  }
  t.SetLocalPosition(restPosition_ + lastPositionOffset_);
  writtenPosition_ = t.LocalPosition();
  if (shakeRotation) {
    lastRotationOffset_ = Euler(angles * rotationInfluence * strength);
    t.SetLocalRotation(restRotation_ * lastRotationOffset_);
    writtenRotation_ = t.LocalRotation();
    rotationWritten_ = true;
  }
}

void CameraShaker::OnDisable() { StopAll(); }

}  // namespace engine
