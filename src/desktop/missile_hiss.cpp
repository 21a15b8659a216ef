// SPDX-License-Identifier: MIT
#include "desktop/missile_hiss.h"

#include <algorithm>
#include <limits>

#include "desktop/sdl_audio_backend.h"
#include "engine/audio_source.h"
#include "engine/scene_object.h"

namespace desktop {

// Turns the distance from the plane to the nearest active missile into the volume of one loop.
// Update finds that distance and scales the result by the effects volume; VolumeAt squares the
// nearness, so 15 units gives 0.25. The negated comparison also sends NaN to silence.
float MissileHiss::VolumeAt(float distance) {
  if (!(distance < kReach)) return 0.0f;
  const float nearness = 1.0f - std::max(distance, 0.0f) / kReach;
  return nearness * nearness;
}

void MissileHiss::Update(const std::vector<engine::SceneObject*>& missiles, const engine::SceneObject* plane,
                         const engine::AudioSource* effects, SdlAudioBackend& audio) const {
  // Infinity survives when no missile counts, and VolumeAt maps it to 0, so the loop is still set,
  // to silence.
  float nearest = std::numeric_limits<float>::infinity();
  if (plane && plane->ActiveInHierarchy() && effects && !effects->Mute()) {
    const engine::Vec3 at = plane->GetTransform().Position();
    for (const engine::SceneObject* missile : missiles)
      if (missile && missile->ActiveInHierarchy())
        nearest = std::min(nearest, glm::distance(at, missile->GetTransform().Position()));
  }
  audio.SetFrontEndLoop(hiss_, VolumeAt(nearest) * (effects ? effects->Volume() : 0.0f));
}

}  // namespace desktop
