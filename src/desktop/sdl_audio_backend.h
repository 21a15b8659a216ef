// SPDX-License-Identifier: MIT
#pragma once
/// Sound through an SDL audio device, mixed by the game itself: every audio
/// source plays its clip on a voice of its own, one-shots share a pool of
/// voices, and the sum goes through a master gain and a limiter, so however
/// many sounds pile up the speakers never get a clipped sample.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "desktop/music_bus.h"
#include "desktop/peak_limiter.h"
#include "engine/audio.h"

namespace desktop {

/// Where the mixed sound goes: a sound device, opened and closed on request.
/// The SDL one is the game's; tests put in one of their own.
class AudioOutput {
 public:
  /// Called on the device's own thread for `frames` frames of interleaved stereo.
  using Fill = void (*)(void* user, float* stereo, int frames);
  virtual ~AudioOutput() = default;
  /// Opens the default device for stereo at `rate`; false with `failure` set
  /// when there is none.
  virtual bool Open(int rate, Fill fill, void* user, std::string& failure) = 0;
  /// Closes the device; once it returns, `fill` is not called again.
  virtual void Close() = 0;
  /// False once the open device has gone away (unplugged, its server gone).
  virtual bool Alive() = 0;
  virtual void SetPaused(bool paused) = 0;
};

/// Without a sound device (or without SDL) the backend stays silent and says
/// so once in the log; the game runs the same either way. It tries again
/// when SDL reports a new device and now and then on its own, and a device
/// that goes away leaves it silent until one comes. Loops carry on from where
/// they were when sound comes back.
class SdlAudioBackend final : public engine::AudioBackend {
 public:
  /// The default SDL device.
  SdlAudioBackend();
  explicit SdlAudioBackend(std::unique_ptr<AudioOutput> output);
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

  /// Holds every sound (the window lost focus) / lets them carry on.
  void PauseAll();
  void ResumeAll();

  /// Once a frame, with a clock in seconds: notices a device that went away
  /// and, while there is none, tries to open one every few seconds.
  void Update(double now);
  /// SDL reported a sound device plugged in or taken out: try now.
  void DeviceListChanged();

  /// A loop of the front end's own that no audio source plays (the hiss of a
  /// missile close by): it starts with the first call and then runs on, its
  /// volume following `volume` with the same fade as a source's (0 is
  /// silent). Nothing that records the game's sounds hears it.
  void SetFrontEndLoop(const engine::AudioClipPtr& clip, float volume);

  /// A cue of the front end's own (a missile's warning, a near miss): played
  /// as a one-shot over `source`, honouring its mute and volume, but never
  /// ducking the music. Nothing that records the game's sounds hears it.
  void PlayCue(engine::AudioSource& source, const engine::AudioClip& clip, float volumeScale);

  /// From now on a source of music plays the game's tracks (MusicBus) in
  /// place of its own clip, at its volume and with its fades.
  void PlayMusicTracks();
  bool PlaysOwnMusic() const override { return music_.HasTracks(); }
  /// Which track plays and the intensity layer's share (0 … 1).
  void SetMusic(contrail::content::MusicScene scene, float danger);
  /// The game is held (its pause, its countdown): every sound but the
  /// interface's fades out and waits, and what was ringing out ends; the
  /// interface's sounds played meanwhile are heard.
  void SetGameHeld(bool held);
  /// The plane's engine and how hard it turns (0 … 1): its pitch rises by up
  /// to kSteerPitch and it grows brighter in a turn, and a second rotor a
  /// hair off its pitch gives it a shimmer that never repeats.
  void SetEngine(const engine::AudioSource* engine, float steer);

  /// Mixes the next `frames` frames of interleaved stereo (the device's
  /// thread calls this; tests call it to hear what a device would).
  void Mix(float* stereo, int frames);
  /// Mixes as Mix does and also writes, for `frames` frames, what of the mix
  /// is the music and what is the one-shots of the clip named `tappedClip`
  /// (both after the mix's gains), and measures the steps the mix makes
  /// (TakeLargestStep). For checking what a player hears.
  void MixWithTaps(float* stereo, float* music, float* tapped, const std::string& tappedClip, int frames);
  /// The largest step since the last call that a fade, a cut or a start put
  /// into the mix measured with MixWithTaps: the jump of a voice's gain times
  /// its sample (a voice cut dead at full scale is 1), through the mix's gains.
  float TakeLargestStep();

  /// The highest level the mix reaches: a limiter holds every sum below it.
  static constexpr float kCeiling = 0.82f;
  /// How quickly the limiter lets go after holding a loud moment down.
  static constexpr double kLimiterReleaseSeconds = 0.15;
  /// The gain of the whole mix before the limiter.
  static constexpr float kMasterGain = 1.0f;
  /// A one-shot at least this loud ducks the music by kDuckDecibels for kDuckSeconds.
  static constexpr float kDuckFrom = 0.45f;
  static constexpr float kDuckDecibels = 3.0f;
  static constexpr double kDuckSeconds = 0.7;
  /// How far below full a one-shot at the edge of its reach is heard.
  static constexpr float kFarDecibels = 4.0f;
  /// The loudness of a one-shot played at `scale` (0 … 1, the game's volume
  /// rule): a perceptual curve, 1 at full, silent only at 0.
  static float PerceivedScale(float scale);
  /// How far the engine's pitch rises in the hardest turn.
  static constexpr float kSteerPitch = 0.04f;

 protected:
  void CategoryGainChanged() override;

 private:
  struct Voice {
    /// Kept alive here while the device thread reads it.
    engine::AudioClipPtr clip;
    double position = 0.0;  // in the clip's samples
    double step = 1.0;      // clip samples per device sample
    float gain = 0.0f;      // now, moving toward target
    float target = 0.0f;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    /// Fading out on its way to an end.
    bool stopping = false;
    /// Heard while the game is held (the interface's sounds).
    bool heardWhileHeld = false;
    /// The gain and the sample last heard (for measuring steps).
    float heardGain = 0.0f;
    float lastSample = 0.0f;
  };
  /// Below this a fading voice is silent.
  static constexpr float kSilentGain = 1e-4f;

  bool TryOpen(std::string& failure);
  void CloseDevice();
  Voice& SourceVoice(const engine::AudioSource& source);
  void Start(Voice& voice, const engine::AudioSource& source);
  /// The source's volume, times the player's volume of its kind of sound.
  float TargetGain(const engine::AudioSource& source) const;
  /// Steps a voice's fade; false when it gives nothing this sample (it has
  /// ended, or has faded out and waits).
  bool Fade(Voice& voice, float fade);
  /// The voice's sample at its position, `step` on; false when a one-shot has ended.
  bool Read(Voice& voice, double step, float& sample);
  /// One device sample of a voice, or false when it has ended.
  bool Render(Voice& voice, float& out, float fade);
  /// What the voice gave this sample, for measuring steps.
  void Heard(Voice& voice, float sample, float gain);
  /// The engine's voice: its clip read twice, a hair apart, and brightened by steering.
  void RenderEngine(Voice& voice, float& out, float fade);
  void StartOneShot(engine::AudioSource& source, const engine::AudioClip& clip, float volume, bool ducks);

  std::unique_ptr<AudioOutput> output_;
  bool open_ = false;
  bool pausedAll_ = false;
  double nextTry_ = 0.0;
  double retryDelay_ = 1.0;
  bool tryNow_ = false;
  bool saidSilent_ = false;
  int rate_ = engine::kAudioSampleRate;

  /// Guards everything the device thread reads.
  std::mutex mutex_;
  std::unordered_map<const engine::AudioSource*, Voice> sources_;
  std::unordered_map<const engine::AudioClip*, Voice> frontEndLoops_;
  static constexpr size_t kOneShotVoices = 24;
  std::array<Voice, kOneShotVoices> oneShots_{};
  std::array<uint64_t, kOneShotVoices> oneShotStarted_{};
  uint64_t oneShotCount_ = 0;
  PeakLimiter limiter_{kCeiling, kLimiterReleaseSeconds, engine::kAudioSampleRate};
  /// The whole mix's fade (to silence while the window has no focus).
  float masterGain_ = 1.0f;
  float masterTarget_ = 1.0f;
  /// The music's dip under a big hit: samples left of it, and its gain now.
  int duckSamples_ = 0;
  float duckGain_ = 1.0f;
  MusicBus music_;
  bool held_ = false;
  const engine::AudioSource* engine_ = nullptr;
  /// The engine's steering, its second rotor's place, its tone filter and its shimmer's phases.
  float steerTarget_ = 0.0f, steer_ = 0.0f;
  double shimmerPosition_ = 0.0;
  float engineLow_ = 0.0f;
  double shimmerPhase_[2] = {0.0, 0.0};
  /// What MixWithTaps measures.
  float* musicTap_ = nullptr;
  float* tappedTap_ = nullptr;
  std::string tappedClip_;
  bool measuringSteps_ = false;
  float stepNow_ = 0.0f, largestStep_ = 0.0f;
};

}  // namespace desktop
