// SPDX-License-Identifier: MIT
#pragma once
/// The hiss of the missiles on a desktop: one loop whose volume follows the
/// missile nearest the plane, so a player hears a missile closing in before
/// seeing it. Only the front end plays it; the game's sounds and its trace
/// are untouched.

#include <vector>

#include "engine/audio_clip.h"

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine

namespace desktop {

class SdlAudioBackend;

class MissileHiss {
 public:
  /// Distance (world units) at which a missile starts to be heard.
  static constexpr float kReach = 30.0f;

  explicit MissileHiss(engine::AudioClipPtr hiss) : hiss_(std::move(hiss)) {}

  /// How loud the hiss is with the nearest missile `distance` away: full on
  /// the plane, fading to nothing at kReach.
  static float VolumeAt(float distance);

  /// Sets the loop's volume from `missiles` (those in play; inactive ones
  /// are skipped) around `plane`; silent without a plane or while the
  /// effect source `effects` is muted (sounds off) or missing.
  void Update(const std::vector<engine::SceneObject*>& missiles, const engine::SceneObject* plane,
              const engine::AudioSource* effects, SdlAudioBackend& audio) const;

 private:
  engine::AudioClipPtr hiss_;
};

}  // namespace desktop
