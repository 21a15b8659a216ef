// SPDX-License-Identifier: MIT
#include "flight/camera_effects_controller.h"

#include <algorithm>

#include "engine/camera_shaker.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace contrail {

namespace {

/// The scene has one shaker, on the camera or its rig.
engine::CameraShaker* FindShaker(const engine::Scene& scene) {
  // Searched afresh on each shake, so no pointer is held between calls; the first shaker in object
  // order wins.
  for (engine::SceneObject* obj : scene.Objects())
    if (auto* shaker = obj->GetComponent<engine::CameraShaker>()) return shaker;
  return nullptr;
}

}  // namespace

void CameraEffectsController::ShakeCamera() { ShakeCamera(1.0f); }

void CameraEffectsController::ShakeCamera(float share) {
  share = std::clamp(share, 0.0f, 1.0f);
  // Written as a negation so that NaN, which passes through the clamp, is turned away along with
  // zero.
  if (!(share > 0.0f)) return;
  engine::CameraShaker* shaker = FindShaker(Object().GetScene());
  if (!shaker) {
    engine::LogError("There is no camera shaker in the scene.");
    return;
  }
  // With the default fields, a share of 0.5 gives magnitude 1 and a 2.5 second fade; roughness
  // stays 10.
  shaker->ShakeOnce(Magnitude * share, Roughness, 0.0f, FadeOutTime * share);
}

}  // namespace contrail
