// SPDX-License-Identifier: MIT
#pragma once
/// The settings beside the on/off switches: the music and sound volumes (0 to
/// 100 %, in steps of 10) and the screen shake (off keeps the camera still).
/// Kept in the preferences under their own keys; the switches keep their
/// meaning, and a volume applies over them where the sound is made.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class CameraShaker;
class RectTransform;
class Text;
}  // namespace engine

namespace contrail {

class ComfortSettings : public engine::Behaviour {
 public:
  static constexpr const char* kMusicVolumeKey = "MusicVolume";
  static constexpr const char* kSoundsVolumeKey = "SoundsVolume";
  static constexpr const char* kScreenShakeKey = "ScreenShake";
  static constexpr int kStep = 10;

  /// The bars' filled parts, as wide as their volume.
  engine::RectTransform* musicFill = nullptr;
  engine::RectTransform* soundsFill = nullptr;
  /// Full width of a bar, in canvas units.
  float barWidth = 260.0f;
  engine::Text* musicValue = nullptr;
  engine::Text* soundsValue = nullptr;
  engine::Text* shakeLabel = nullptr;
  engine::CameraShaker* shaker = nullptr;

  int MusicVolume() const { return musicVolume_; }
  int SoundsVolume() const { return soundsVolume_; }
  bool ScreenShake() const { return screenShake_; }
  void SetMusicVolume(int percent);
  void SetSoundsVolume(int percent);
  void SetScreenShake(bool on);

  void MusicVolumeDown() { SetMusicVolume(musicVolume_ - kStep); }
  void MusicVolumeUp() { SetMusicVolume(musicVolume_ + kStep); }
  void SoundsVolumeDown() { SetSoundsVolume(soundsVolume_ - kStep); }
  void SoundsVolumeUp() { SetSoundsVolume(soundsVolume_ + kStep); }
  void ScreenShakeToggled() { SetScreenShake(!screenShake_); }
  /// Shows the three again, in the language now spoken.
  void Relabel() { Apply(); }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(musicFill);
    v(soundsFill);
    v(musicValue);
    v(soundsValue);
    v(shakeLabel);
    v(shaker);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnStart() override;

 private:
  /// Applies and shows the three; stores nothing.
  void Apply();

  int musicVolume_ = 100;
  int soundsVolume_ = 100;
  bool screenShake_ = true;

  ENGINE_COMPONENT(ComfortSettings)
};

}  // namespace contrail
