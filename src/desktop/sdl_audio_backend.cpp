#include "desktop/sdl_audio_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/desktop_libraries.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/log.h"

namespace desktop {

namespace {

// One-shots (explosions, coins) take channels 0 … kOneShotChannels-1; the
// sources' own clips get the channels after them.
constexpr int kOneShotChannels = 16;
constexpr int kOneShotGroup = 1;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

int PitchKey(float pitch) { return static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100.0f)); }

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

/// Sound libraries probing for a card that is not there print pages of
/// complaints; the game says it once, in its own log.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::vector<uint8_t> EncodeWav(const engine::AudioClip& clip, float pitch) {
  const uint32_t rate = static_cast<uint32_t>(
      std::max(1L, std::lround(std::max(clip.sampleRate, 1) * (PitchKey(pitch) / 100.0))));
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (float s : clip.samples) {
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

SdlAudioBackend::SdlAudioBackend() {
  std::string failure;
  if (LoadDesktopLibraries(failure)) {
    QuietStderr quiet;
    if (sdl::WasInit(SDL_INIT_AUDIO) == 0) {
      if (sdl::InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = sdl::GetError();
      } else {
        ownsAudioSubsystem_ = true;
      }
    }
    if (failure.empty() && mix::OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) failure = sdl::GetError();
  }
  if (!failure.empty()) {
    engine::LogInfo("No sound device ({}); the game runs silent.", failure);
    return;
  }
  open_ = true;
  channelCount_ = kOneShotChannels;
  mix::AllocateChannels(channelCount_);
  mix::GroupChannels(0, kOneShotChannels - 1, kOneShotGroup);
}

SdlAudioBackend::~SdlAudioBackend() {
  if (open_) {
    mix::HaltChannel(-1);
    for (auto& [key, cached] : chunks_) mix::FreeChunk(cached.chunk);
    mix::CloseAudio();
  }
  if (ownsAudioSubsystem_) sdl::QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::Chunk(const engine::AudioClip& clip, float pitch) {
  if (!open_ || clip.samples.empty()) return nullptr;
  CachedChunk& cached = chunks_[{&clip, PitchKey(pitch)}];
  if (cached.chunk && cached.samples == clip.samples.data() && cached.count == clip.samples.size())
    return cached.chunk;
  if (cached.chunk) {
    // Another clip now lives at this address; nothing may still play the old one.
    for (int ch = 0; ch < channelCount_; ++ch)
      if (mix::GetChunk(ch) == cached.chunk) mix::HaltChannel(ch);
    mix::FreeChunk(cached.chunk);
    cached.chunk = nullptr;
  }
  std::vector<uint8_t> wav = EncodeWav(clip, pitch);
  SDL_RWops* rw = sdl::RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  cached.chunk = rw ? mix::LoadWAV_RW(rw, 1) : nullptr;
  if (!cached.chunk) {
    engine::LogError("The sound {} could not be loaded: {}", clip.name, sdl::GetError());
    return nullptr;
  }
  cached.samples = clip.samples.data();
  cached.count = clip.samples.size();
  return cached.chunk;
}

SdlAudioBackend::Voice& SdlAudioBackend::VoiceOf(const engine::AudioSource& source) {
  Voice& v = voices_[&source];
  if (v.channel < 0) {
    if (!freeChannels_.empty()) {
      v.channel = freeChannels_.back();
      freeChannels_.pop_back();
    } else {
      v.channel = channelCount_++;
      mix::AllocateChannels(channelCount_);
    }
  }
  return v;
}

void SdlAudioBackend::ApplyVolume(const engine::AudioSource& source, const Voice& voice) {
  // A muted source goes on playing silently, so unmuting picks it up where it is.
  mix::Volume(voice.channel, source.Mute() ? 0 : MixVolume(source.Volume() * CategoryGain(source.category)));
}

void SdlAudioBackend::CategoryGainChanged() {
  if (!open_) return;
  for (const auto& [source, voice] : voices_) ApplyVolume(*source, voice);
}

void SdlAudioBackend::Play(engine::AudioSource& source) {
  if (!open_ || !source.Clip()) return;
  Mix_Chunk* chunk = Chunk(*source.Clip(), source.Pitch());
  if (!chunk) return;
  Voice& v = VoiceOf(source);
  mix::HaltChannel(v.channel);
  v.chunk = chunk;
  v.clip = source.Clip().get();
  ApplyVolume(source, v);
  mix::PlayChannel(v.channel, chunk, source.Loop() ? -1 : 0);
}

void SdlAudioBackend::Stop(engine::AudioSource& source) {
  if (!open_) return;
  auto it = voices_.find(&source);
  if (it == voices_.end()) return;
  mix::HaltChannel(it->second.channel);
  it->second.chunk = nullptr;
}

void SdlAudioBackend::Pause(engine::AudioSource& source) {
  if (!open_) return;
  auto it = voices_.find(&source);
  if (it != voices_.end()) mix::Pause(it->second.channel);
}

void SdlAudioBackend::UnPause(engine::AudioSource& source) {
  if (!open_) return;
  auto it = voices_.find(&source);
  if (it != voices_.end() && it->second.chunk && mix::Playing(it->second.channel))
    mix::Resume(it->second.channel);
  else
    Play(source);
}

void SdlAudioBackend::PlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                                  float volumeScale) {
  if (!open_ || source.Mute()) return;
  const float volume = source.Volume() * volumeScale * CategoryGain(source.category);
  if (!(volume > 0.0f)) return;
  Mix_Chunk* chunk = Chunk(clip, source.Pitch());
  if (!chunk) return;
  int channel = mix::GroupAvailable(kOneShotGroup);
  if (channel < 0) {
    // Every one-shot channel is busy: the oldest sound gives way.
    channel = mix::GroupOldest(kOneShotGroup);
    if (channel < 0) return;
    mix::HaltChannel(channel);
  }
  mix::Volume(channel, MixVolume(volume));
  mix::PlayChannel(channel, chunk, 0);
}

void SdlAudioBackend::SourceChanged(engine::AudioSource& source) {
  if (!open_) return;
  auto it = voices_.find(&source);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  if (v.chunk && source.Clip().get() != v.clip) {
    // Another clip: carry on with the new sound if the old one was going.
    const bool wasPlaying = mix::Playing(v.channel) && source.IsPlaying();
    mix::HaltChannel(v.channel);
    v.chunk = nullptr;
    v.clip = nullptr;
    if (wasPlaying && source.Clip()) Play(source);
    return;
  }
  ApplyVolume(source, v);
}

void SdlAudioBackend::SourceDestroyed(engine::AudioSource& source) {
  auto it = voices_.find(&source);
  if (it == voices_.end()) return;
  if (open_) mix::HaltChannel(it->second.channel);
  freeChannels_.push_back(it->second.channel);
  voices_.erase(it);
}

void SdlAudioBackend::PauseAll() {
  if (open_) mix::Pause(-1);
}

void SdlAudioBackend::ResumeAll() {
  if (open_) mix::Resume(-1);
}

}  // namespace desktop
