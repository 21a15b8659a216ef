// SPDX-License-Identifier: MIT
#include "engine/audio.h"

#include "engine/audio_source.h"

namespace engine {

void AudioBackend::SetCategoryGain(AudioCategory category, float gain) {
  // Clamped before the comparison below: asking for 1.5 while the gain is 1 changes nothing and
  // calls no hook.
  const float g = gain >= 0.0f ? (gain <= 1.0f ? gain : 1.0f) : 0.0f;  // NaN gives 0
  if (gains_[static_cast<int>(category)] == g) return;
  // Stored before the hook runs, so an override that reads CategoryGain gets the new value.
  gains_[static_cast<int>(category)] = g;
  CategoryGainChanged();
}

void HeadlessAudioBackend::Record(Kind kind, const AudioSource& source) {
  if (!record) return;
  // The clip name and settings are copied and stay readable later; the source is kept as a bare
  // address, not to be followed once that source is destroyed.
  calls.push_back({kind, &source, source.Clip() ? source.Clip()->name : std::string(), source.Volume(),
                   source.Pitch(), source.Mute(), source.Loop()});
}

void HeadlessAudioBackend::Play(AudioSource& source) { Record(Kind::Play, source); }
void HeadlessAudioBackend::Stop(AudioSource& source) { Record(Kind::Stop, source); }
void HeadlessAudioBackend::Pause(AudioSource& source) { Record(Kind::Pause, source); }
void HeadlessAudioBackend::UnPause(AudioSource& source) { Record(Kind::UnPause, source); }
void HeadlessAudioBackend::SourceChanged(AudioSource& source) { Record(Kind::SourceChanged, source); }
void HeadlessAudioBackend::SourceDestroyed(AudioSource& source) { Record(Kind::SourceDestroyed, source); }

void HeadlessAudioBackend::PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
  if (!record) return;
  // Names the clip passed in, not the source's own; a source at 0.5 with scale 0.4 is recorded at
  // 0.2.
  calls.push_back({Kind::PlayOneShot, &source, clip.name, source.Volume() * volumeScale, source.Pitch(),
                   source.Mute(), source.Loop()});
}

}  // namespace engine
