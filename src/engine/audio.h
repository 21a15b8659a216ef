// SPDX-License-Identifier: MIT
#pragma once
/// The audio device behind audio sources: sources tell it what to play and
/// how their settings change. The headless backend records every call.

#include <string>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/delegate.h"

namespace engine {

class AudioSource;

/// What a source plays, for the player's volume of each.
enum class AudioCategory { Sounds, Music };

/// A clip played once over a source. Muted sources still report their
/// one-shots, with `muted` set, so a listener decides whether silence counts.
struct OneShot {
  const AudioSource& source;
  const AudioClip& clip;
  /// The source's volume times the volume scale of the call.
  float volume;
  bool muted;
};

/// Reached through Runtime::Get().GetAudio(). The source passed to a call
/// stays valid until SourceDestroyed for it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Start the source's clip from the beginning (again, if it was playing).
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  /// Hold the source where it is / carry on from there. A backend that cannot
  /// pause stops and later restarts the clip.
  virtual void Pause(AudioSource& source) { Stop(source); }
  virtual void UnPause(AudioSource& source) { Play(source); }
  /// Play `clip` once over whatever the source is playing, at the source's
  /// volume times `volumeScale`, honouring its mute and pitch.
  virtual void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
  /// Volume, pitch, mute, loop or clip changed.
  virtual void SourceChanged(AudioSource& source) = 0;
  /// The source is going away; forget it.
  virtual void SourceDestroyed(AudioSource& source) = 0;

  /// Heard for every one-shot, whatever the backend (traces write them).
  MulticastDelegate<const OneShot&> oneShots;

  /// True where the backend plays music of its own in place of the clips of
  /// the sources of music (their volume, mute and fades still hold): a scene
  /// then gives those sources a silent clip of the same length.
  virtual bool PlaysOwnMusic() const { return false; }

  /// The player's volume of a category (0 … 1), applied over every source's
  /// own volume where the sound is made; the sources' volumes, and what is
  /// reported of them, stay as they are.
  void SetCategoryGain(AudioCategory category, float gain);
  float CategoryGain(AudioCategory category) const { return gains_[static_cast<int>(category)]; }

 protected:
  /// A category's gain changed: sounds playing now take it.
  virtual void CategoryGainChanged() {}

 private:
  float gains_[2] = {1.0f, 1.0f};
};

class HeadlessAudioBackend : public AudioBackend {
 public:
  enum class Kind { Play, Stop, Pause, UnPause, PlayOneShot, SourceChanged, SourceDestroyed };
  /// One call as it was made, with the source's settings at that moment.
  struct Call {
    Kind kind;
    const AudioSource* source;
    /// The source's clip, or the one-shot's clip; empty when none.
    std::string clip;
    /// The source's volume, or a one-shot's effective volume.
    float volume;
    float pitch;
    bool mute;
    bool loop;
  };

  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void Pause(AudioSource& source) override;
  void UnPause(AudioSource& source) override;
  void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) override;
  void SourceChanged(AudioSource& source) override;
  void SourceDestroyed(AudioSource& source) override;

  std::vector<Call> calls;
  /// Off where nobody reads `calls` (see Runtime::Options::recordsBackendCalls).
  bool record = true;

 private:
  void Record(Kind kind, const AudioSource& source);
};

}  // namespace engine
