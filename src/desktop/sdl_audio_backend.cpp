// SPDX-License-Identifier: MIT
#include "desktop/sdl_audio_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "desktop/desktop_libraries.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"

namespace desktop {

namespace {

/// How quickly a source follows a change of volume or mute: a time constant
/// of 40 ms, so a muted engine fades out over about a fifth of a second
/// instead of stopping with a click.
constexpr double kFadeSeconds = 0.04;
const float kDuckGain = std::pow(10.0f, -desktop::SdlAudioBackend::kDuckDecibels / 20.0f);
constexpr double kTwoPi = 6.283185307179586;
/// The engine's tone filter: a one-pole low-pass at about 900 Hz.
const float kEngineDark = static_cast<float>(1.0 - std::exp(-kTwoPi * 900.0 / engine::kAudioSampleRate));
/// The longest wait between two tries at opening a device while there is none.
constexpr double kLongestRetrySeconds = 30.0;

/// Sound libraries probing for a card that is not there print pages of
/// complaints; the game says it once, in its own log.
class QuietStderr {
 public:
  // Redirects the descriptor itself, so text that a library writes without the stdio stream is
  // caught too. It holds for the whole process: what another thread writes to stderr meanwhile is
  // lost as well. The flush first lets text already buffered reach the real stderr.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    // Without a saved copy the old stderr could not be put back, so then it is left alone.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    // Flushed while the descriptor still leads to /dev/null, or the buffered complaints would come
    // out after the restore.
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

/// The default SDL device, 16-bit stereo, fed from the game's own mix. SDL
/// converts for a device that wants another format or rate.
class SdlAudioOutput final : public AudioOutput {
 public:
  ~SdlAudioOutput() override {
    Close();
    // The audio subsystem is shut down only if Open started it here; one that was already running
    // belongs to someone else.
    if (ownsSubsystem_) sdl::QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(int rate, Fill fill, void* user, std::string& failure) override {
    // fill_, user_ and scratch_ are changed below without a lock, so an earlier device and its
    // callback have to be gone first.
    Close();
    if (!LoadDesktopLibraries(failure)) return false;
    // Lives until Open returns, and so covers both starting the subsystem and opening the device.
    QuietStderr quiet;
    if (sdl::WasInit(SDL_INIT_AUDIO) == 0) {
      if (sdl::InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = sdl::GetError();
        return false;
      }
      ownsSubsystem_ = true;
    }
    fill_ = fill;
    user_ = user;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    // Room for 1024 stereo frames, 2048 floats, made before the device opens so that the callback
    // itself need not allocate.
    scratch_.assign(static_cast<size_t>(want.samples) * 2, 0.0f);
    // The last 0 allows no departure from the wanted format, which Callback relies on when it
    // counts four bytes to a frame.
    device_ = sdl::OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      failure = sdl::GetError();
      return false;
    }
    // SDL opens a device paused; this starts the callbacks.
    sdl::PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ != 0) sdl::CloseAudioDevice(device_);
    device_ = 0;
  }

  bool Alive() override { return device_ != 0 && sdl::GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED; }

  void SetPaused(bool paused) override {
    if (device_ != 0) sdl::PauseAudioDevice(device_, paused ? 1 : 0);
  }

 private:
  static void Callback(void* user, Uint8* stream, int bytes) {
    auto& self = *static_cast<SdlAudioOutput*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = bytes / 4;
    // A request larger than the scratch buffer is served in pieces: 1500 frames come as 1024 and
    // then 476.
    const int most = static_cast<int>(self.scratch_.size() / 2);
    while (frames > 0) {
      const int now = std::min(frames, most);
      self.fill_(self.user_, self.scratch_.data(), now);
      // Clamped before scaling, since a value past 1 would not fit 16 bits: 0.5 becomes 16384, and
      // 1.7 becomes 32767.
      for (int i = 0; i < now * 2; ++i)
        *out++ = static_cast<int16_t>(std::lround(std::clamp(self.scratch_[i], -1.0f, 1.0f) * 32767.0f));
      frames -= now;
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool ownsSubsystem_ = false;
  Fill fill_ = nullptr;
  void* user_ = nullptr;
  std::vector<float> scratch_;
};

/// Shared ownership of a clip handed over by reference; a clip that is not
/// shared (a test's own) is copied.
engine::AudioClipPtr Keep(const engine::AudioClip& clip) {
  if (auto shared = clip.weak_from_this().lock()) return shared;
  return std::make_shared<engine::AudioClip>(clip);
}

/// A four-point cubic through the samples round `position`.
float Interpolate(const std::vector<engine::AudioSample>& s, double position, bool loop) {
  const size_t n = s.size();
  const auto i = static_cast<size_t>(position);
  const float t = static_cast<float>(position - static_cast<double>(i));
  auto at = [&](size_t k, int offset) -> float {
    // Signed, because the neighbour before sample 0 has index -1. In a loop of 100 samples -1
    // wraps to 99 and 101 to 1; the second addition of n is there because % keeps a negative sign.
    // Without a loop, whatever lies outside the clip is silence.
    const long j = static_cast<long>(k) + offset;
    if (loop)
      return engine::FromAudioSample(
          s[static_cast<size_t>((j % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))]);
    return j >= 0 && j < static_cast<long>(n) ? engine::FromAudioSample(s[static_cast<size_t>(j)]) : 0.0f;
  };
  const float y0 = at(i, -1), y1 = at(i, 0), y2 = at(i, 1), y3 = at(i, 2);
  // The curve passes through y1 at t = 0 and y2 at t = 1. Samples 0, 0, 1, 1 at t = 0.5 give c1 =
  // 0.5, c2 = 1.5, c3 = -1 and a result of 0.5.
  const float c1 = 0.5f * (y2 - y0), c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
  const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
  return ((c3 * t + c2) * t + c1) * t + y1;
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(std::make_unique<SdlAudioOutput>()) {}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {
  std::string failure;
  if (!TryOpen(failure)) {
    engine::LogInfo("No sound device ({}); the game runs silent until one is there.", failure);
    // Remembered so that Update announces the return of sound once its absence has been logged.
    saidSilent_ = true;
  }
}

SdlAudioBackend::~SdlAudioBackend() { CloseDevice(); }

bool SdlAudioBackend::TryOpen(std::string& failure) {
  const AudioOutput::Fill fill = [](void* user, float* stereo, int frames) {
    static_cast<SdlAudioBackend*>(user)->Mix(stereo, frames);
  };
  if (!output_ || !output_->Open(rate_, fill, this, failure)) {
    if (failure.empty()) failure = "no output";
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    // What was heard before the device came keeps its moment: loops carry on,
    // sounds that would have ended by now are not played late.
    for (auto& [source, voice] : sources_)
      if (!voice.loop) voice.playing = false;
    for (Voice& v : oneShots_) v.playing = false;
  }
  open_ = true;
  retryDelay_ = 1.0;
  return true;
}

void SdlAudioBackend::CloseDevice() {
  if (!open_) return;
  // Not under the lock: closing waits for the device thread, which takes it.
  output_->Close();
  open_ = false;
  std::lock_guard lock(mutex_);
  // One-shots end with the device and let go of their clips; the voices of sources and front-end
  // loops stay, ready to carry on.
  for (Voice& v : oneShots_) {
    v.playing = false;
    v.clip.reset();
  }
}

void SdlAudioBackend::Update(double now) {
  if (open_ && !output_->Alive()) {
    CloseDevice();
    engine::LogInfo("The sound device went away; the game carries on silent until one is there.");
    saidSilent_ = true;
    nextTry_ = now + retryDelay_;
  }
  // A waiting tryNow_ overrides the timer. It stays set while a device is open, so the Update that
  // notices the loss then tries again at once.
  if (open_ || !(tryNow_ || now >= nextTry_)) return;
  tryNow_ = false;
  std::string failure;
  if (TryOpen(failure)) {
    if (saidSilent_) engine::LogInfo("A sound device is there: the game's sound plays on it.");
    saidSilent_ = false;
  } else {
    // The wait doubles after each failure: 1, 2, 4, 8 and 16 seconds, then 30 from there on. A
    // successful open or a change in the device list sets it back to 1.
    nextTry_ = now + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0, kLongestRetrySeconds);
  }
}

void SdlAudioBackend::DeviceListChanged() {
  tryNow_ = true;
  retryDelay_ = 1.0;
}

float SdlAudioBackend::TargetGain(const engine::AudioSource& source) const {
  return source.Mute() ? 0.0f : source.Volume() * CategoryGain(source.category);
}

void SdlAudioBackend::CategoryGainChanged() {
  std::lock_guard lock(mutex_);
  // Only the target moves; Render brings the gain there gradually, so a volume slider makes no
  // clicks.
  for (auto& [source, voice] : sources_) voice.target = TargetGain(*source);
}

// Makes a silent voice the first time a source is seen. Callers must hold mutex_, since adding to
// the map could upset a Mix in progress.
SdlAudioBackend::Voice& SdlAudioBackend::SourceVoice(const engine::AudioSource& source) {
  return sources_[&source];
}

void SdlAudioBackend::Start(Voice& voice, const engine::AudioSource& source) {
  // Started again mid-sound: what was heard stops where it was.
  if (measuringSteps_) stepNow_ += voice.heardGain * std::abs(voice.lastSample);
  voice.heardGain = 0.0f;
  voice.clip = source.Clip();
  voice.position = 0.0;
  voice.loop = source.Loop();
  voice.step = voice.clip ? std::fabs(source.Pitch()) * voice.clip->sampleRate / rate_ : 1.0;
  voice.target = TargetGain(source);
  // A loop fades in (the engine's hum at a game's start); a clip plays from its own start.
  voice.gain = voice.loop ? 0.0f : voice.target;
  voice.stopping = false;
  voice.paused = false;
  // A source of music plays the tracks where there are any, whatever its clip holds.
  voice.playing = voice.clip && (!voice.clip->samples.empty() ||
                                 (source.category == engine::AudioCategory::Music && music_.HasTracks()));
}

void SdlAudioBackend::Play(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  Start(SourceVoice(source), source);
}

void SdlAudioBackend::Stop(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  // Faded out, not cut: a cut mid-wave is a click.
  if (auto it = sources_.find(&source); it != sources_.end() && it->second.playing)
    it->second.stopping = true;
}

void SdlAudioBackend::Pause(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  if (auto it = sources_.find(&source); it != sources_.end()) it->second.paused = true;
}

void SdlAudioBackend::UnPause(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  Voice& v = SourceVoice(source);
  // Only a voice that is both playing and paused resumes in place; otherwise the clip starts from
  // its beginning.
  if (v.playing && v.paused)
    v.paused = false;
  else
    Start(v, source);
}

void SdlAudioBackend::PlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                                  float volumeScale) {
  StartOneShot(source, clip, PerceivedScale(volumeScale), true);
}

void SdlAudioBackend::PlayCue(engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale) {
  StartOneShot(source, clip, volumeScale, false);
}

void SdlAudioBackend::StartOneShot(engine::AudioSource& source, const engine::AudioClip& clip, float scale,
                                   bool ducks) {
  if (!open_ || source.Mute()) return;
  const float volume = source.Volume() * scale * CategoryGain(source.category);
  if (!(volume > 0.0f)) return;
  // Another take and a slightly other pitch each time, from the
  // presentation's own generator: the game's draws stay where they are.
  const engine::AudioClip* take = &clip;
  float pitch = std::fabs(source.Pitch());
  if (engine::Runtime::Exists() && (!clip.variants.empty() || clip.pitchVariation > 0.0f)) {
    engine::Random& random = engine::Runtime::Get().GetPresentationRandom();
    const int index = random.Range(0, static_cast<int>(clip.variants.size()) + 1);
    if (index > 0 && clip.variants[static_cast<size_t>(index - 1)])
      take = clip.variants[static_cast<size_t>(index - 1)].get();
    if (clip.pitchVariation > 0.0f) pitch *= 1.0f + random.Range(-clip.pitchVariation, clip.pitchVariation);
  }
  if (take->samples.empty() || take->sampleRate <= 0) return;
  engine::AudioClipPtr kept = Keep(*take);

  std::lock_guard lock(mutex_);
  // A free voice, or else the oldest sound gives way.
  size_t slot = 0;
  for (size_t i = 0; i < oneShots_.size(); ++i) {
    if (!oneShots_[i].playing) {
      slot = i;
      break;
    }
    if (oneShotStarted_[i] < oneShotStarted_[slot]) slot = i;
  }
  Voice& v = oneShots_[slot];
  if (measuringSteps_) stepNow_ += v.heardGain * std::abs(v.lastSample);
  v.heardGain = 0.0f;
  v.clip = std::move(kept);
  v.position = 0.0;
  v.step = pitch * v.clip->sampleRate / rate_;
  v.gain = v.target = std::min(volume, 1.0f);
  v.stopping = false;
  v.loop = false;
  v.paused = false;
  v.playing = true;
  // A sound made while the game is held is the interface's.
  v.heardWhileHeld = held_;
  oneShotStarted_[slot] = ++oneShotCount_;
  // A big hit: the music steps aside a little, so the blast is heard over it.
  if (ducks && source.category == engine::AudioCategory::Sounds && volume >= kDuckFrom)
    duckSamples_ = std::max(duckSamples_, static_cast<int>(kDuckSeconds * rate_));
}

void SdlAudioBackend::SourceChanged(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  auto it = sources_.find(&source);
  if (it == sources_.end()) return;
  Voice& v = it->second;
  if (v.clip != source.Clip()) {
    // Another clip: carry on with the new sound if the old one was going.
    const bool wasPlaying = v.playing && source.IsPlaying();
    v.playing = false;
    v.clip.reset();
    if (wasPlaying && source.Clip()) Start(v, source);
    return;
  }
  // With the same clip the position is left alone, so volume, loop and pitch change while the
  // sound runs on.
  v.target = TargetGain(source);
  v.loop = source.Loop();
  if (v.clip) v.step = std::fabs(source.Pitch()) * v.clip->sampleRate / rate_;
}

void SdlAudioBackend::SourceDestroyed(engine::AudioSource& source) {
  std::lock_guard lock(mutex_);
  if (engine_ == &source) engine_ = nullptr;
  sources_.erase(&source);
}

void SdlAudioBackend::SetFrontEndLoop(const engine::AudioClipPtr& clip, float volume) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  Voice& v = frontEndLoops_[clip.get()];
  if (!v.playing) {
    v.clip = clip;
    v.position = 0.0;
    v.step = static_cast<double>(clip->sampleRate) / rate_;
    v.loop = true;
    // Unlike a source's voice it begins at zero and fades in. Later calls skip this block and
    // change only the target.
    v.gain = 0.0f;
    v.playing = true;
  }
  v.target = std::clamp(volume, 0.0f, 1.0f);
}

void SdlAudioBackend::PauseAll() {
  // The device plays on, the whole mix faded to silence: stopping it mid-wave would click.
  pausedAll_ = true;
  std::lock_guard lock(mutex_);
  masterTarget_ = 0.0f;
}

void SdlAudioBackend::ResumeAll() {
  pausedAll_ = false;
  std::lock_guard lock(mutex_);
  masterTarget_ = 1.0f;
}

float SdlAudioBackend::PerceivedScale(float scale) {
  if (!(scale > 0.0f)) return 0.0f;
  if (scale >= 1.0f) return scale;
  // Loudness is heard in decibels: the traced scale falls off in a straight
  // line with distance, heard here as a fall of up to kFarDecibels, so an
  // explosion at the edge of its reach is quiet but there.
  return std::pow(10.0f, -kFarDecibels * (1.0f - scale) / 20.0f);
}

void SdlAudioBackend::PlayMusicTracks() {
  std::lock_guard lock(mutex_);
  music_.Start(rate_);
}

void SdlAudioBackend::SetMusic(contrail::content::MusicScene scene, float danger) {
  std::lock_guard lock(mutex_);
  // While the music is silent (held, or switched off) it changes track at once.
  bool silent = true;
  for (auto& [source, voice] : sources_)
    if (source->category == engine::AudioCategory::Music && voice.playing && voice.gain >= kSilentGain)
      silent = false;
  music_.Set(scene, danger, silent);
}

void SdlAudioBackend::SetGameHeld(bool held) {
  std::lock_guard lock(mutex_);
  if (held == held_) return;
  held_ = held;
  // What was ringing out when the game was held ends (faded, not cut).
  if (held)
    for (Voice& v : oneShots_)
      if (v.playing && !v.heardWhileHeld) v.stopping = true;
}

void SdlAudioBackend::SetEngine(const engine::AudioSource* engine, float steer) {
  std::lock_guard lock(mutex_);
  engine_ = engine;
  steerTarget_ = std::clamp(steer, 0.0f, 1.0f);
}

bool SdlAudioBackend::Fade(Voice& v, float fade) {
  if (!v.playing || !v.clip) return false;
  // Held or stopped: faded out first, then frozen where it was (or ended).
  const bool fadingOut = v.paused || v.stopping || (held_ && !v.heardWhileHeld);
  if (fadingOut && v.gain < kSilentGain) {
    v.gain = 0.0f;
    if (v.stopping) {
      v.playing = false;
      v.stopping = false;
    }
    return false;
  }
  v.gain += ((fadingOut ? 0.0f : v.target) - v.gain) * fade;
  return true;
}

bool SdlAudioBackend::Read(Voice& v, double step, float& sample) {
  const std::vector<engine::AudioSample>& s = v.clip->samples;
  const double length = static_cast<double>(s.size());
  if (v.position >= length) {
    if (!v.loop || length <= 0.0) {
      v.playing = false;
      return false;
    }
    v.position = std::fmod(v.position, length);
  }
  sample = step == 1.0 ? engine::FromAudioSample(s[static_cast<size_t>(v.position)])
                       : Interpolate(s, v.position, v.loop);
  v.position += step;
  return true;
}

void SdlAudioBackend::Heard(Voice& v, float sample, float gain) {
  if (measuringSteps_) stepNow_ += std::abs(gain - v.heardGain) * std::abs(sample);
  v.heardGain = gain;
  v.lastSample = sample;
}

bool SdlAudioBackend::Render(Voice& v, float& out, float fade) {
  float sample = 0.0f;
  if (!Fade(v, fade) || !Read(v, v.step, sample)) {
    Heard(v, v.lastSample, 0.0f);
    return v.playing;
  }
  Heard(v, sample, v.gain);
  out += sample * v.gain;
  return true;
}

void SdlAudioBackend::RenderEngine(Voice& v, float& out, float fade) {
  steer_ += (steerTarget_ - steer_) * fade;
  const double step = v.step * (1.0 + kSteerPitch * steer_);
  float main = 0.0f;
  if (!Fade(v, fade) || !Read(v, step, main)) {
    Heard(v, v.lastSample, 0.0f);
    return;
  }
  // The second rotor turns 0.37 % faster than the first: their beat runs
  // through the harmonics at rates that never line up with the loop's length,
  // and its depth drifts on two slow waves whose periods share no measure.
  const std::vector<engine::AudioSample>& s = v.clip->samples;
  const double length = static_cast<double>(s.size());
  shimmerPosition_ += step * 1.0037;
  if (shimmerPosition_ >= length) shimmerPosition_ = std::fmod(shimmerPosition_, length);
  const float second = Interpolate(s, shimmerPosition_, true);
  for (int k = 0; k < 2; ++k) {
    shimmerPhase_[k] += (k == 0 ? 0.173 : 0.0611) / rate_;
    if (shimmerPhase_[k] >= 1.0) shimmerPhase_[k] -= 1.0;
  }
  const float depth = 0.14f + 0.06f * static_cast<float>(std::sin(kTwoPi * shimmerPhase_[0]) *
                                                         std::sin(kTwoPi * shimmerPhase_[1] + 0.9));
  const float mixed = (main + depth * second) / (1.0f + 0.14f);
  // Brightness: a gentle low-pass, opened up as the plane turns.
  engineLow_ += (mixed - engineLow_) * kEngineDark;
  const float bright = 0.55f + 0.45f * steer_;
  const float sample = engineLow_ + bright * (mixed - engineLow_);
  Heard(v, sample, v.gain);
  out += sample * v.gain;
}

void SdlAudioBackend::Mix(float* stereo, int frames) {
  const float fade = static_cast<float>(1.0 - std::exp(-1.0 / (kFadeSeconds * rate_)));
  std::lock_guard lock(mutex_);
  for (int f = 0; f < frames; ++f) {
    float sum = 0.0f;
    const float duckTarget = duckSamples_ > 0 ? kDuckGain : 1.0f;
    if (duckSamples_ > 0) --duckSamples_;
    duckGain_ += (duckTarget - duckGain_) * fade;
    for (auto& [source, voice] : sources_) {
      if (source == engine_) {
        RenderEngine(voice, sum, fade);
        continue;
      }
      if (source->category != engine::AudioCategory::Music) {
        Render(voice, sum, fade);
        continue;
      }
      float music = 0.0f;
      if (music_.HasTracks()) {
        // The tracks play in the source's place, at its volume and with its fades.
        if (Fade(voice, fade)) {
          const float sample = music_.Next();
          Heard(voice, sample, voice.gain * duckGain_);
          music = sample * voice.gain;
        } else {
          Heard(voice, voice.lastSample, 0.0f);
        }
      } else {
        Render(voice, music, fade);
      }
      if (musicTap_) musicTap_[f] = music * duckGain_;
      sum += music * duckGain_;
    }
    for (size_t i = 0; i < oneShots_.size(); ++i) {
      if (!tappedTap_ || !oneShots_[i].playing || oneShots_[i].clip->name != tappedClip_) {
        Render(oneShots_[i], sum, fade);
        continue;
      }
      float tapped = 0.0f;
      Render(oneShots_[i], tapped, fade);
      tappedTap_[f] += tapped;
      sum += tapped;
    }
    for (auto& [clip, voice] : frontEndLoops_) Render(voice, sum, fade);
    masterGain_ += (masterTarget_ - masterGain_) * fade;
    const float before = masterGain_ * limiter_.Gain();
    sum *= kMasterGain * masterGain_;
    const float out = limiter_.Next(sum);
    if (measuringSteps_) {
      // Every voice's step, as far as the master gain and the limiter let it through.
      largestStep_ =
          std::max(largestStep_, stepNow_ * kMasterGain * masterGain_ * limiter_.Gain() +
                                     std::abs(masterGain_ * limiter_.Gain() - before) * std::abs(sum));
      stepNow_ = 0.0f;
    }
    // The taps are heard through the same gains (the limiter's a moment later, as the mix's is).
    const float all = kMasterGain * masterGain_ * limiter_.Gain();
    if (musicTap_) musicTap_[f] *= all;
    if (tappedTap_) tappedTap_[f] *= all;
    stereo[2 * f] = out;
    stereo[2 * f + 1] = out;
  }
}

void SdlAudioBackend::MixWithTaps(float* stereo, float* music, float* tapped, const std::string& tappedClip,
                                  int frames) {
  std::fill(music, music + frames, 0.0f);
  std::fill(tapped, tapped + frames, 0.0f);
  {
    std::lock_guard lock(mutex_);
    musicTap_ = music;
    tappedTap_ = tapped;
    tappedClip_ = tappedClip;
    measuringSteps_ = true;
  }
  Mix(stereo, frames);
  std::lock_guard lock(mutex_);
  musicTap_ = tappedTap_ = nullptr;
}

float SdlAudioBackend::TakeLargestStep() {
  std::lock_guard lock(mutex_);
  const float step = largestStep_;
  largestStep_ = 0.0f;
  return step;
}

}  // namespace desktop
