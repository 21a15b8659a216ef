// SPDX-License-Identifier: MIT
#pragma once
/// What the player feels of an explosion near the plane, drawn only: the
/// camera shakes (through CameraEffectsController, so the "Screen shake"
/// switch stills it) and the screen flashes, both by how near it went off;
/// the plane's own explosion at full strength. A missile that hits the plane
/// buzzes the device as a cloud's hit does, through the platform's felt-only
/// pulse, while the player's Vibration switch is on. Nothing of it is traced,
/// and a scene that draws nothing never listens.

#include <cstdint>
#include <string>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace contrail {
class CameraEffectsController;
class Character;
class UIController;
class VisualEffectsController;
}  // namespace contrail

namespace contrail::content {

class HitFeel : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  /// Beyond this distance from the plane an explosion is not felt (the reach
  /// of the explosion's sound).
  static constexpr float kReach = 20.0f;
  /// How long a flash takes to fade, in seconds, and its strongest opacity.
  static constexpr float kFlashSeconds = 0.22f;
  static constexpr float kFlashOpacity = 0.55f;

  engine::SceneObject* plane = nullptr;
  CameraEffectsController* shake = nullptr;
  VisualEffectsController* effects = nullptr;
  /// Whose Vibration switch the pulse heeds.
  const UIController* ui = nullptr;

  /// 0 … 1: how strongly an explosion `distance` from the plane is felt.
  static float ShareAt(float distance);

  ENGINE_COMPONENT(HitFeel)

 protected:
  void OnStart() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnGui() override;

 private:
  void Felt(engine::Vec3 where);
  /// Heard for every request the game makes of the platform.
  void AppAsked(engine::AppEvent event, const std::string& argument);

  const Character* planeCharacter_ = nullptr;
  int32_t healthSeen_ = 0;
  /// The game's own vibrations since the last frame (a cloud's hits).
  int vibrations_ = 0;

  engine::SpritePtr white_;
  double flashAt_ = -1.0;
  float flashShare_ = 0.0f;
};

}  // namespace contrail::content
