// SPDX-License-Identifier: MIT
#pragma once
/// A behaviour that plays sound clips: one clip at a time with volume, pitch,
/// mute and loop, plus any number of one-shots over it. The audio backend
/// does the playing; the source keeps its own playback clock on game-loop
/// time, so IsPlaying turns false when a clip that does not loop has ended.

#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  /// Copies the settings, not the playback state: a clone starts silent.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const AudioClipPtr& Clip() const { return clip_; }
  /// Changing the clip stops what the source was playing.
  void SetClip(AudioClipPtr clip);
  float Volume() const { return volume_; }
  /// Clamped to 0..1 (NaN gives 0).
  void SetVolume(float volume);
  float Pitch() const { return pitch_; }
  /// Playback speed (1 normal); a value that is not finite is refused.
  void SetPitch(float pitch);
  bool Mute() const { return mute_; }
  /// A muted source goes on playing, silently.
  void SetMute(bool mute);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);

  /// Starts the clip when the source is enabled (at creation and on every
  /// later enable).
  bool playOnAwake = true;
  /// Whose volume setting applies (see AudioBackend::SetCategoryGain).
  AudioCategory category = AudioCategory::Sounds;

  /// Plays the clip from its start; nothing without a clip. A source that is
  /// not active and enabled cannot play (an error is logged).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  /// Seconds into the clip.
  float PlaybackTime() const;

  /// Plays `clip` once over whatever the source plays, at Volume() ×
  /// `volumeScale`, without touching the source's own clip.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  /// Clip position right now, before wrapping a looped clip.
  double RawPosition() const;
  /// Restarts the playback clock from the current position (pitch or loop changed).
  void Rebase();
  void Changed();

  AudioClipPtr clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;

  bool known_ = false;  // the backend has heard of this source
  bool playing_ = false;
  bool paused_ = false;
  double startTime_ = 0.0;      // game-loop time of the last (re)start of the clock
  double startPosition_ = 0.0;  // clip position at that time

  ENGINE_COMPONENT(AudioSource)
};

}  // namespace engine
