#pragma once
/// Sound through SDL_mixer: each audio source plays its clip on a channel of
/// its own, one-shots share a pool of channels. Clips are synthesised in
/// memory and handed to the mixer as WAV data.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio.h"

namespace desktop {

/// Without a sound device (or without SDL_mixer) the backend stays silent and
/// says so once in the log; the game runs the same either way. Pitch is applied when a clip
/// starts: the mixer cannot bend a sound already playing, and restarting a
/// loop on every small change would stutter.
class SdlAudioBackend final : public engine::AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool HasDevice() const { return open_; }

  void Play(engine::AudioSource& source) override;
  void Stop(engine::AudioSource& source) override;
  void Pause(engine::AudioSource& source) override;
  void UnPause(engine::AudioSource& source) override;
  void PlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale) override;
  void SourceChanged(engine::AudioSource& source) override;
  void SourceDestroyed(engine::AudioSource& source) override;

  /// Holds every channel (the window lost focus) / lets them carry on.
  void PauseAll();
  void ResumeAll();

 protected:
  void CategoryGainChanged() override;

 private:
  struct Voice {
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    const engine::AudioClip* clip = nullptr;
  };
  struct CachedChunk {
    const float* samples = nullptr;  // tells a new clip at a reused address apart
    size_t count = 0;
    Mix_Chunk* chunk = nullptr;
  };

  Mix_Chunk* Chunk(const engine::AudioClip& clip, float pitch);
  Voice& VoiceOf(const engine::AudioSource& source);
  void ApplyVolume(const engine::AudioSource& source, const Voice& voice);

  bool open_ = false;
  bool ownsAudioSubsystem_ = false;
  int channelCount_ = 0;
  std::unordered_map<const engine::AudioSource*, Voice> voices_;
  std::vector<int> freeChannels_;
  std::map<std::pair<const engine::AudioClip*, int>, CachedChunk> chunks_;
};

/// The clip as a 16-bit mono WAV file in memory, its rate scaled by `pitch`
/// (so a higher pitch plays faster and higher).
std::vector<uint8_t> EncodeWav(const engine::AudioClip& clip, float pitch);

}  // namespace desktop
