// SPDX-License-Identifier: MIT
#include "engine/audio_source.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

namespace {

double Now() { return Runtime::Exists() ? Runtime::Get().GetTime().time : 0.0; }

const char* NameOf(const AudioSource& s) { return s.ObjectPtr() ? s.Object().Name().c_str() : "?"; }

}  // namespace

// The backend flag and the clock keep their defaults too, so the copy stays unknown to the backend
// until its own creation hook.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      playOnAwake(other.playOnAwake),
      category(other.category),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      mute_(other.mute_),
      loop_(other.loop_) {}

AudioSource::~AudioSource() {
  // Normally the destroy hook has told the backend already.
  if (known_ && Runtime::Exists()) Runtime::Get().GetAudio().SourceDestroyed(*this);
}

void AudioSource::Changed() {
  // Before creation, settings change without a call; the backend reads them from the source when
  // it plays.
  if (known_) Runtime::Get().GetAudio().SourceChanged(*this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  // Stopped while the old clip is still in place, so the backend's Stop sees the clip that was
  // playing.
  Stop();
  clip_ = std::move(clip);
  Changed();
}

void AudioSource::SetVolume(float volume) {
  volume = volume >= 0.0f ? std::fmin(volume, 1.0f) : 0.0f;
  if (volume == volume_) return;
  volume_ = volume;
  Changed();
}

void AudioSource::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) {
    LogError("AudioSource on \"{}\": pitch {} refused, it must be a finite number", NameOf(*this), pitch);
    return;
  }
  if (pitch == pitch_) return;
  // Must come before the new pitch is stored: 3 seconds played at pitch 1 stay position 3, where
  // pitch 2 applied to the whole stretch would give 6.
  Rebase();
  pitch_ = pitch;
  Changed();
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  Changed();
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  // Wraps under the old loop setting: 5 seconds into a looping 2 second clip becomes position 1,
  // so turning the loop off plays out the last second instead of counting as ended.
  Rebase();
  loop_ = loop;
  Changed();
}

double AudioSource::RawPosition() const {
  if (!playing_) return startPosition_;
  // From position 1, two seconds at pitch 1.5 give 4. A negative pitch moves this clock forward as
  // well.
  return startPosition_ + (Now() - startTime_) * std::fabs(pitch_);
}

void AudioSource::Rebase() {
  if (!playing_) return;
  double pos = RawPosition();
  const double length = clip_ ? clip_->Length() : 0.0;
  if (loop_ && length > 0.0) pos = std::fmod(pos, length);
  startPosition_ = pos;
  startTime_ = Now();
}

bool AudioSource::IsPlaying() const {
  if (!playing_ || !clip_) return false;
  // playing_ stays true after a clip runs out; its end shows only in this comparison. A looping
  // clip of zero length does not count as playing.
  return loop_ ? clip_->Length() > 0.0f : RawPosition() < clip_->Length();
}

float AudioSource::PlaybackTime() const {
  if (!clip_) return 0.0f;
  const double length = clip_->Length();
  double pos = RawPosition();
  if (loop_ && length > 0.0) pos = std::fmod(pos, length);
  // A clip that ran out without looping reports its length, not the time gone by since.
  return static_cast<float>(std::fmin(pos, length));
}

void AudioSource::Play() {
  if (!clip_) return;
  if (!known_ || !IsActiveAndEnabled()) {
    LogError("AudioSource on \"{}\": cannot play while it is inactive or disabled", NameOf(*this));
    return;
  }
  playing_ = true;
  paused_ = false;
  startPosition_ = 0.0;
  startTime_ = Now();
  Runtime::Get().GetAudio().Play(*this);
}

void AudioSource::Stop() {
  if (!playing_ && !paused_) return;
  playing_ = false;
  paused_ = false;
  startPosition_ = 0.0;
  if (known_) Runtime::Get().GetAudio().Stop(*this);
}

void AudioSource::Pause() {
  // Tests the clock, not just the flag, so a clip that has run out cannot be paused.
  if (!IsPlaying()) return;
  // Read before playing_ is cleared, since RawPosition returns the old start position once it is
  // false.
  startPosition_ = RawPosition();
  playing_ = false;
  paused_ = true;
  Runtime::Get().GetAudio().Pause(*this);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
  // Only the time restarts; startPosition_ still holds the place Pause saved, so the time spent
  // paused does not count.
  startTime_ = Now();
  Runtime::Get().GetAudio().UnPause(*this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    LogError("AudioSource on \"{}\": PlayOneShot was given no clip", NameOf(*this));
    return;
  }
  PlayOneShot(*clip, volumeScale);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!known_ || !IsActiveAndEnabled()) {
    LogError("AudioSource on \"{}\": cannot play \"{}\" while it is inactive or disabled", NameOf(*this),
             clip.name);
    return;
  }
  if (!std::isfinite(volumeScale)) {
    LogError("AudioSource on \"{}\": volume scale {} for \"{}\" is not a number", NameOf(*this), volumeScale,
             clip.name);
    return;
  }
  // A negative scale still goes through as a one-shot at volume 0, to the backend and the
  // listeners alike.
  if (volumeScale < 0.0f) volumeScale = 0.0f;
  AudioBackend& audio = Runtime::Get().GetAudio();
  audio.PlayOneShot(*this, clip, volumeScale);
  audio.oneShots.Invoke(OneShot{*this, clip, volume_ * volumeScale, mute_});
}

void AudioSource::OnCreate() { known_ = true; }

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

// Clears the paused state too, so enabling again never resumes the clip; it starts over if
// playOnAwake is set.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  playing_ = false;
  paused_ = false;
  if (known_) {
    // Cleared before the backend is told, so the destructor does not report the source a second
    // time.
    known_ = false;
    Runtime::Get().GetAudio().SourceDestroyed(*this);
  }
}

}  // namespace engine
