// SPDX-License-Identifier: MIT
// What a player hears of a whole game, measured: the autopilot plays the real scene for well over
// a minute with the desktop's mixer and its sounds, the mix rendered tick by tick as a sound device
// would take it, with a pause, a resume, a quit to the menu and a new start on the way.
// CONTRAIL_SOUND_RENDER=DIR also writes the mix, its music and its explosions there as WAV files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/frame_steps.h"
#include "app/game_session.h"
#include "content/game_scene.h"
#include "content/procedural_sounds.h"
#include "desktop/game_sounds.h"
#include "desktop/sdl_audio_backend.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/button.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/game_mode.h"
#include "support/temp_folder.h"

namespace desktop {
namespace sound_limits {
namespace {

constexpr int kRate = engine::kAudioSampleRate;
constexpr int kTickFrames = kRate / 60;

/// A device that is always there; the test takes the mix itself.
struct RenderOutput final : AudioOutput {
  bool Open(int, Fill, void*, std::string&) override { return true; }
  void Close() override {}
  bool Alive() override { return true; }
  void SetPaused(bool) override {}
};

/// A moment where the mix must not step.
struct Moment {
  const char* what;
  size_t tick;
};

/// The autopilot, and on its way a pause, a resume, a pause and a quit to the menu.
class PilotWithPauses final : public contrail::app::FrameDriver {
 public:
  PilotWithPauses(contrail::app::GameSession& session, std::vector<Moment>& moments, const size_t& tick)
      : session_(session), pilot_(session, 50), moments_(moments), tick_(tick) {}
  bool BeforeTick() override {
    engine::Scene& scene = session_.Runtime().GetScene();
    const contrail::GameMode* mode = session_.Scene().gameMode;
    const bool inGame = mode && mode->IsGameStarted;
    if (inGame && !wasInGame_) moments_.push_back({"start", tick_});
    wasInGame_ = inGame;
    const bool running = inGame && !scene.GamePaused();
    if (running && wasPaused_) moments_.push_back({"resume", tick_});
    wasPaused_ = inGame && scene.GamePaused();
    running ? ++runningTicks_ : runningTicks_ = 0;
    auto click = [&](const char* button, const char* what) {
      if (engine::ClickButton(scene, button) != engine::ClickResult::Clicked) return false;
      moments_.push_back({what, tick_});
      ++stage_;
      since_ = tick_;
      // A player takes a moment before the next press.
      pilotFrom_ = tick_ + 60;
      return true;
    };
    switch (stage_) {
      case 0:
        if (runningTicks_ >= 8 * 60) click("PauseButton", "pause");
        break;
      case 1:
        if (tick_ >= since_ + 2 * 60) click("ResumeButton", "resume button");
        break;
      case 2:
        if (runningTicks_ >= 6 * 60) click("PauseButton", "pause");
        break;
      case 3:
        if (tick_ >= since_ + 90) click("QuitToMenuButton", "quit");
        break;
      default:
        break;
    }
    if (scene.GamePaused() || tick_ < pilotFrom_) return true;  // the pilot waits out the pause
    return pilot_.BeforeTick();
  }
  int Stage() const { return stage_; }

 private:
  contrail::app::GameSession& session_;
  contrail::app::Autopilot pilot_;
  std::vector<Moment>& moments_;
  const size_t& tick_;
  int stage_ = 0;
  size_t since_ = 0;
  size_t runningTicks_ = 0;
  size_t pilotFrom_ = 0;
  bool wasInGame_ = false, wasPaused_ = false;
};

/// What was heard, one channel (both carry the same), and what happened when.
struct Heard {
  std::vector<float> mix, music, explosions;
  std::vector<float> steps;  // the largest step in each tick
  std::vector<Moment> moments;
  std::vector<Moment> cues;  // the cues of play, and when
  struct Blast {
    size_t tick;
    float volume;  // the traced volume: 1 - distance / 20
  };
  std::vector<Blast> blasts;
};

class MixFrontEnd final : public contrail::app::FrontEnd {
 public:
  MixFrontEnd(const contrail::content::GameScene& scene, SdlAudioBackend& audio, Heard& heard, size_t& tick)
      : audio_(audio), sounds_(scene, audio), heard_(heard), tick_(tick) {}
  void PlaySounds(engine::Runtime& rt) override {
    sounds_.Play(rt);
    const size_t at = heard_.mix.size();
    heard_.mix.resize(at + kTickFrames);
    heard_.music.resize(at + kTickFrames);
    heard_.explosions.resize(at + kTickFrames);
    audio_.MixWithTaps(stereo_.data(), heard_.music.data() + at, heard_.explosions.data() + at, "explosion",
                       kTickFrames);
    for (int i = 0; i < kTickFrames; ++i) heard_.mix[at + i] = stereo_[2 * i];
    heard_.steps.push_back(audio_.TakeLargestStep());
    for (size_t c = 0; c < contrail::content::kSoundCueCount; ++c)
      if (sounds_.Director().Direction().cues[c])
        heard_.cues.push_back(
            {contrail::content::SoundCueClip(static_cast<contrail::content::SoundCue>(c)), tick_});
    ++tick_;
  }

 private:
  SdlAudioBackend& audio_;
  GameSounds sounds_;
  Heard& heard_;
  size_t& tick_;
  std::vector<float> stereo_ = std::vector<float>(2 * kTickFrames);
};

/// Plays `seconds` of the game at `seed` and hears it.
Heard PlayAndHear(uint64_t seed, double seconds) {
  contrail::test::TempFolder folder("sound-limits");
  contrail::app::CommandLine cl;
  cl.seed = seed;
  cl.dataDir = folder.File("data");
  cl.recordReplays = false;
  SdlAudioBackend* audio = nullptr;
  contrail::app::GameSession session(cl, [&](engine::Runtime& rt) {
    auto backend = std::make_unique<SdlAudioBackend>(std::make_unique<RenderOutput>());
    backend->PlayMusicTracks();  // as the desktop's own
    audio = backend.get();
    rt.SetAudioBackend(std::move(backend));
  });
  Heard heard;
  size_t tick = 0;
  session.Runtime().GetAudio().oneShots.Add(
      engine::Delegate<const engine::OneShot&>::FromCallable([&](const engine::OneShot& shot) {
        if (shot.clip.name == "explosion" && !shot.muted && shot.volume > 0.0f)
          heard.blasts.push_back({tick, shot.volume});
      }));
  heard.moments.push_back({"launch", 0});
  MixFrontEnd frontEnd(session.Scene(), *audio, heard, tick);
  PilotWithPauses driver(session, heard.moments, tick);
  while (tick < static_cast<size_t>(seconds * 60) && contrail::app::RunFrame(session, frontEnd, &driver)) {
  }
  EXPECT_EQ(driver.Stage(), 4) << "paused, resumed, paused and quit on the way";
  return heard;
}

// --- measures

std::vector<float> Part(const std::vector<float>& s, double from, double to) {
  const size_t a = std::min(s.size(), static_cast<size_t>(std::max(0.0, from) * kRate));
  const size_t b = std::min(s.size(), static_cast<size_t>(to * kRate));
  return std::vector<float>(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b));
}

double Loudness(const std::vector<float>& s) {
  return contrail::content::MeasureClip(s, kRate, false).loudness;
}
double LoudestMoment(const std::vector<float>& s) {
  return contrail::content::MeasureClip(s, kRate, false).loudestMoment;
}

/// The true peak: the largest magnitude of the signal between its samples
/// too, read four times as finely through a windowed sinc.
float TruePeak(const std::vector<float>& s) {
  constexpr int kUp = 4, kTaps = 12;  // samples either side
  double kernel[kUp][2 * kTaps];
  for (int p = 0; p < kUp; ++p)
    for (int k = 0; k < 2 * kTaps; ++k) {
      const double x = (k - kTaps + 1) - static_cast<double>(p) / kUp;
      const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      const double window = 0.5 + 0.5 * std::cos(M_PI * x / kTaps);
      kernel[p][k] = sinc * window;
    }
  float peak = 0.0f;
  for (size_t i = kTaps; i + kTaps < s.size(); ++i) {
    peak = std::max(peak, std::abs(s[i]));
    for (int p = 1; p < kUp; ++p) {
      double v = 0.0;
      for (int k = 0; k < 2 * kTaps; ++k) v += kernel[p][k] * s[i + k - kTaps + 1];
      peak = std::max(peak, static_cast<float>(std::abs(v)));
    }
  }
  return peak;
}

/// Through a 300 Hz high-pass (second order): what a phone's speaker plays.
std::vector<float> ThroughPhone(const std::vector<float>& s) {
  const double w = 2.0 * M_PI * 300.0 / kRate, alpha = std::sin(w) / (2.0 * M_SQRT1_2), c = std::cos(w);
  const double a0 = 1.0 + alpha, b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, a1 = -2.0 * c / a0,
               a2 = (1.0 - alpha) / a0;
  std::vector<float> out(s.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double y = b0 * s[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = s[i], y2 = y1, y1 = y;
    out[i] = static_cast<float>(y);
  }
  return out;
}

void WriteWav(const std::filesystem::path& path, const std::vector<float>& mono) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(mono.size() * 4);
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(kRate),
      u32(kRate * 4), u16(4), u16(16), out.write("data", 4), u32(bytes);
  for (float v : mono) {
    const auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    u16(static_cast<uint16_t>(q)), u16(static_cast<uint16_t>(q));
  }
}

TEST(SoundLimits, AWholeGameIsLoudEnoughNeverClipsLetsEveryNearBlastThroughAndNeverSteps) {
  const Heard h = PlayAndHear(7, 75.0);
  ASSERT_GE(h.mix.size(), static_cast<size_t>(60 * kRate)) << "a game of at least a minute";
  if (const char* dir = std::getenv("CONTRAIL_SOUND_RENDER")) {
    WriteWav(std::filesystem::path(dir) / "mix.wav", h.mix);
    WriteWav(std::filesystem::path(dir) / "music.wav", h.music);
    WriteWav(std::filesystem::path(dir) / "explosions.wav", h.explosions);
    std::ofstream log(std::filesystem::path(dir) / "moments.txt");
    for (const Moment& m : h.moments) log << m.tick / 60.0 << " " << m.what << "\n";
    for (const Heard::Blast& b : h.blasts) log << b.tick / 60.0 << " explosion " << b.volume << "\n";
    for (const Moment& m : h.cues) log << m.tick / 60.0 << " cue " << m.what << "\n";
  }

  // Loud enough for a phone, with room for the peaks between the samples.
  const double lufs = Loudness(h.mix);
  EXPECT_NEAR(lufs, -16.0, 1.0) << "integrated loudness";
  const float truePeak = TruePeak(h.mix);
  EXPECT_LE(20.0 * std::log10(truePeak), -1.0) << "true peak";
  EXPECT_EQ(std::count_if(h.mix.begin(), h.mix.end(), [](float v) { return std::abs(v) >= 1.0f; }), 0)
      << "clipped samples";

  // Every explosion within reach stands 4 dB clear of the music under it.
  ASSERT_FALSE(h.blasts.empty());
  double leastAbove = 100.0;
  for (const Heard::Blast& b : h.blasts) {
    const double at = b.tick / 60.0;
    const double blast = LoudestMoment(Part(h.explosions, at, at + 0.8));
    const double music = Loudness(Part(h.music, at, at + 0.8));
    EXPECT_GE(blast - music, 4.0) << "the explosion at " << at << " s, volume " << b.volume;
    leastAbove = std::min(leastAbove, blast - music);
  }

  // A phone's speaker leaves at least half the loudness of each (10 dB at most lost).
  const double blastsKept = Loudness(ThroughPhone(h.explosions)) - Loudness(h.explosions);
  const double musicKept = Loudness(ThroughPhone(h.music)) - Loudness(h.music);
  EXPECT_GE(blastsKept, -10.0) << "explosions";
  EXPECT_GE(musicKept, -10.0) << "music";
  std::printf(
      "heard: %.1f s, %.2f LUFS, true peak %.2f dBTP, %zu explosions, the least %.1f dB over the music; "
      "through 300 Hz: explosions %.1f LU, music %.1f LU\n",
      static_cast<double>(h.mix.size()) / kRate, lufs, 20.0 * std::log10(truePeak), h.blasts.size(),
      leastAbove, blastsKept, musicKept);

  // No step at the launch, a start, a pause, a resume or a quit.
  std::vector<std::string> seen;
  for (const Moment& m : h.moments) {
    seen.push_back(m.what);
    float step = 0.0f;
    for (size_t t = m.tick > 30 ? m.tick - 30 : 0; t < std::min(h.steps.size(), m.tick + 60); ++t)
      step = std::max(step, h.steps[t]);
    EXPECT_LT(step, 0.01f) << m.what << " at " << m.tick / 60.0 << " s";
  }
  for (const char* what : {"launch", "start", "pause", "resume", "quit"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), what), seen.end()) << what;
}

}  // namespace
}  // namespace sound_limits
}  // namespace desktop
