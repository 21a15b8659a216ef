// SPDX-License-Identifier: MIT
#include "desktop/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "desktop/desktop_libraries.h"
#include "desktop/interface_sounds.h"
#include "desktop/missile_hiss.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace desktop {
namespace {

constexpr int kRate = engine::kAudioSampleRate;

/// A sound device a test plugs in and pulls out; the test mixes by hand.
struct FakeOutput final : AudioOutput {
  // Kept apart from the output because the backend owns that object; the test holds the wiring and
  // changes it while the backend runs.
  struct Wiring {
    bool present = true;  // a device is there to be opened
    bool alive = true;    // the open one is still there
    int opens = 0;
    bool paused = false;
  };
  explicit FakeOutput(Wiring& w) : wiring(w) {}
  // The fill callback is ignored, so no other thread mixes and the test decides when samples are
  // made.
  bool Open(int rate, Fill, void*, std::string& failure) override {
    EXPECT_EQ(rate, kRate) << "the device plays at the rate the clips are made at";
    if (!wiring.present) {
      failure = "nothing plugged in";
      return false;
    }
    // Only openings that succeed are counted. The new device starts out alive, even if the one
    // before it was pulled out.
    ++wiring.opens;
    wiring.alive = true;
    return true;
  }
  void Close() override {}
  bool Alive() override { return wiring.alive; }
  void SetPaused(bool paused) override { wiring.paused = paused; }
  Wiring& wiring;
};

// A sine of the given peak. One that loops should hold whole cycles, as 500 Hz over 1.0 s does, so
// that its end meets its start without a jump.
engine::AudioClipPtr Tone(const char* name, double hz, float amplitude, double seconds) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->samples.resize(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] =
        engine::ToAudioSample(amplitude * static_cast<float>(std::sin(6.283185307179586 * hz * i / kRate)));
  return clip;
}

class AudioBackendTest : public ::testing::Test {
 protected:
  /// A backend on a fake device, set up as the runtime's.
  SdlAudioBackend& Backend(bool present = true) {
    // Set before the backend is built, since tests ask HasDevice() straight afterwards.
    wiring.present = present;
    auto backend = std::make_unique<SdlAudioBackend>(std::make_unique<FakeOutput>(wiring));
    // The reference is taken before the pointer moves into the runtime, and is good for as long as
    // the runtime keeps this backend.
    SdlAudioBackend& b = *backend;
    rt.SetAudioBackend(std::move(backend));
    return b;
  }
  // A looping source starts by itself; one made with no clip and no loop serves as the origin of
  // one-shots. Loop, playOnAwake and clip are set before the pending creation runs, because that
  // is when the source wakes and may start.
  engine::AudioSource& Source(engine::AudioClipPtr clip, bool loop) {
    engine::SceneObject& obj = rt.GetScene().CreateObject("Speaker");
    auto& s = obj.AddComponent<engine::AudioSource>();
    s.SetLoop(loop);
    s.playOnAwake = loop;
    s.SetClip(std::move(clip));
    rt.GetScene().RunPendingCreation();
    return s;
  }
  /// `seconds` of the mix, one channel (both carry the same).
  std::vector<float> Hear(SdlAudioBackend& b, double seconds) {
    // Two floats for each moment, left then right, while Mix() counts in pairs; hence the halving.
    // Each call carries on where the last one stopped.
    std::vector<float> stereo(static_cast<size_t>(seconds * kRate) * 2);
    b.Mix(stereo.data(), static_cast<int>(stereo.size() / 2));
    std::vector<float> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
      left[i] = stereo[2 * i];
    }
    return left;
  }
  // The end is clamped to the length, so the default means up to the last sample. An empty range
  // gives 0.
  static float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
  }

  // The 1 has to match the seed of the reference generator in the test of takes and pitch, which
  // compares the two.
  contrail::test::FreshRuntime rt{1};
  FakeOutput::Wiring wiring;
};

TEST_F(AudioBackendTest, APileOfLoudSoundsNeverPassesTheCeilingAndAQuietOneGoesThroughUntouched) {
  SdlAudioBackend& b = Backend();
  ASSERT_TRUE(b.HasDevice());
  // A clip at the device's rate and pitch 1 reaches the speakers sample for
  // sample, as late as the limiter looks ahead.
  auto quiet = Tone("quiet", 441.0, 0.25f, 0.2);
  auto& effects = Source(nullptr, false);
  effects.PlayOneShot(quiet, 1.0f);
  const auto heard = Hear(b, 0.1);
  constexpr size_t late = PeakLimiter::kLookahead;
  for (size_t i = 0; i < late; ++i) ASSERT_EQ(heard[i], 0.0f);
  for (size_t i = late; i < heard.size(); ++i)
    ASSERT_FLOAT_EQ(heard[i], engine::FromAudioSample(quiet->samples[i - late])) << i;

  // Music and an engine at full scale and ten explosions at once.
  Source(Tone("music", 220.0, 0.9f, 1.0), true);
  Source(Tone("engine", 330.0, 0.9f, 1.0), true);
  auto loud = Tone("explosion", 110.0, 1.0f, 0.5);
  for (int i = 0; i < 10; ++i) effects.PlayOneShot(loud, 1.0f);
  const auto pile = Hear(b, 0.6);
  EXPECT_LE(Peak(pile), SdlAudioBackend::kCeiling + 1e-6f);
  EXPECT_GT(Peak(pile), 0.8f * SdlAudioBackend::kCeiling);
  // Held down smoothly: it eases in over the lookahead, so the pile steps no
  // further from one sample to the next than its tones at the ceiling would.
  float step = 0.0f;
  for (size_t i = 1; i < pile.size(); ++i) step = std::max(step, std::abs(pile[i] - pile[i - 1]));
  EXPECT_LT(step, SdlAudioBackend::kCeiling * 2.0f * 3.1416f * 330.0f / kRate * 1.5f);
}

TEST_F(AudioBackendTest, PausingStoppingAndTheFocusFadeEveryVoiceWithoutAStep) {
  SdlAudioBackend& b = Backend();
  // A level hum: any jump in it is the mixer's, not the sound's.
  auto level = std::make_shared<engine::AudioClip>();
  level->name = "hum";
  level->samples.assign(static_cast<size_t>(kRate), engine::ToAudioSample(0.6f));
  auto& hum = Source(level, true);
  std::vector<float> all = Hear(b, 0.3);
  auto then = [&](double seconds) {
    const std::vector<float> more = Hear(b, seconds);
    all.insert(all.end(), more.begin(), more.end());
    return more;
  };
  EXPECT_NEAR(all.back(), 0.6f, 0.01f) << "faded in at the start";
  hum.Pause();
  EXPECT_LT(Peak(then(0.5), kRate * 2 / 5), 1e-3f) << "held: silent";
  hum.UnPause();
  EXPECT_NEAR(then(0.3).back(), 0.6f, 0.01f) << "back where it was";
  b.PauseAll();
  EXPECT_LT(Peak(then(0.5), kRate * 2 / 5), 1e-3f) << "no focus: silent";
  b.ResumeAll();
  EXPECT_NEAR(then(0.3).back(), 0.6f, 0.01f);
  hum.Stop();
  EXPECT_LT(Peak(then(0.5), kRate * 2 / 5), 1e-3f) << "stopped: silent";
  float step = 0.0f;
  for (size_t i = 1; i < all.size(); ++i) step = std::max(step, std::abs(all[i] - all[i - 1]));
  EXPECT_LT(step, 0.01f);
}

TEST_F(AudioBackendTest, TheMusicDucksUnderABigHitAndComesBack) {
  SdlAudioBackend& b = Backend();
  auto level = std::make_shared<engine::AudioClip>();
  level->name = "music";
  level->samples.assign(static_cast<size_t>(kRate), engine::ToAudioSample(0.3f));
  auto& music = Source(level, true);
  music.category = engine::AudioCategory::Music;
  auto& effects = Source(nullptr, false);
  // A blast that is only its dip: what is heard is the music alone.
  auto blast = std::make_shared<engine::AudioClip>();
  blast->name = "explosion";
  blast->samples.assign(static_cast<size_t>(kRate) / 2, 0);
  Hear(b, 0.3);
  effects.SetVolume(0.3f);  // a quiet sound: no dip
  effects.PlayOneShot(blast, 1.0f);
  EXPECT_NEAR(Hear(b, 0.3).back(), 0.3f, 1e-3f);
  effects.SetVolume(1.0f);
  effects.PlayOneShot(blast, 1.0f);
  const float ducked = Hear(b, 0.4).back();
  EXPECT_NEAR(20.0f * std::log10(ducked / 0.3f), -SdlAudioBackend::kDuckDecibels, 0.2f);
  EXPECT_NEAR(Hear(b, 0.8).back(), 0.3f, 1e-3f) << "back once the blast has passed";
}

TEST_F(AudioBackendTest, AFarOneShotIsQuieterButHeard) {
  // The game's volume rule falls in a straight line to 0 at the edge of its
  // reach; heard on a curve, an explosion a little inside it is still there.
  EXPECT_FLOAT_EQ(SdlAudioBackend::PerceivedScale(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(SdlAudioBackend::PerceivedScale(0.0f), 0.0f);
  EXPECT_GT(SdlAudioBackend::PerceivedScale(0.05f), 0.1f);
  EXPECT_LT(SdlAudioBackend::PerceivedScale(0.05f), SdlAudioBackend::PerceivedScale(0.5f));
  EXPECT_LT(SdlAudioBackend::PerceivedScale(0.5f), 1.0f);
}

TEST_F(AudioBackendTest, MutingFadesASourceOutInsteadOfCuttingIt) {
  SdlAudioBackend& b = Backend();
  auto& engineSound = Source(Tone("engine", 500.0, 0.5f, 1.0), true);
  // A loop fades in over the mixer's fade, then holds its level.
  EXPECT_NEAR(Peak(Hear(b, 0.3)), 0.5f, 0.01f);
  engineSound.SetMute(true);
  const auto fading = Hear(b, 0.5);
  EXPECT_GT(Peak(fading, 0, kRate / 100), 0.3f) << "still heard just after the mute";
  EXPECT_LT(Peak(fading, kRate / 4), 0.01f) << "silent a quarter second later";
  // Its largest step from one sample to the next is no bigger than the tone's own.
  float step = 0.0f;
  for (size_t i = 1; i < fading.size(); ++i) step = std::max(step, std::abs(fading[i] - fading[i - 1]));
  EXPECT_LT(step, 0.5f * 2.0f * 3.1416f * 500.0f / kRate + 1e-3f);
  engineSound.SetMute(false);
  EXPECT_GT(Peak(Hear(b, 0.5), kRate / 4), 0.45f) << "and back";
}

/// Zero crossings a second, halved: a tone's pitch.
double PitchOf(const std::vector<float>& s) {
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  return crossings / 2.0 / (static_cast<double>(s.size()) / kRate);
}

TEST_F(AudioBackendTest, TheEngineRisesInATurnAndItsShimmerNeverRepeatsWithItsLoop) {
  SdlAudioBackend& b = Backend();
  // A one-second loop of a steady tone: whatever changes in it is the mixer's.
  auto& engineSound = Source(Tone("engine", 400.0, 0.5f, 1.0), true);
  b.SetEngine(&engineSound, 0.0f);
  Hear(b, 0.5);
  const std::vector<float> straight = Hear(b, 2.0);
  b.SetEngine(&engineSound, 1.0f);
  Hear(b, 0.5);
  const std::vector<float> turning = Hear(b, 2.0);
  EXPECT_NEAR(PitchOf(straight), 400.0, 1.0);
  EXPECT_NEAR(PitchOf(turning) / PitchOf(straight), 1.0 + SdlAudioBackend::kSteerPitch, 0.005) << "its pitch";
  // Brighter in the turn: the engine's tone filter opens, so even a 400 Hz
  // tone comes through fuller.
  auto rms = [](const std::vector<float>& s, size_t from, size_t to) {
    double e = 0.0;
    for (size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
    return std::sqrt(e / static_cast<double>(to - from));
  };
  EXPECT_GT(rms(turning, 0, turning.size()), rms(straight, 0, straight.size())) << "brighter, not duller";
  // The loop is a second long; what is heard one second apart is not the same.
  double apart = 0.0;
  for (size_t i = 0; i < static_cast<size_t>(kRate); ++i)
    apart = std::max(apart, static_cast<double>(std::abs(straight[i] - straight[i + kRate])));
  EXPECT_GT(apart, 0.02) << "the shimmer runs on across the loop's seam";
}

TEST_F(AudioBackendTest, TakesAndPitchComeFromThePresentationGeneratorNotTheGames) {
  SdlAudioBackend& b = Backend();
  // Tone() made the clip as a non-const object, so taking the const off to add takes is well
  // defined.
  auto clip = std::const_pointer_cast<engine::AudioClip>(Tone("coin", 1000.0, 0.1f, 0.05));
  clip->variants = {Tone("coin", 1000.0, 0.2f, 0.05), Tone("coin", 1000.0, 0.3f, 0.05)};
  clip->pitchVariation = 0.05f;
  auto& effects = Source(nullptr, false);
  engine::Random reference(1);
  // Both generators are moved on by the same five draws. If any of the 40 shots below drew from
  // the game's generator, the final comparison of the next numbers would differ.
  for (int i = 0; i < 5; ++i) reference.NextU32();
  for (int i = 0; i < 5; ++i) rt.GetRandom().NextU32();
  std::set<int> levels;
  for (int i = 0; i < 40; ++i) {
    effects.PlayOneShot(clip, 1.0f);
    // The takes peak at 0.1, 0.2 and 0.3, so ten times the peak rounds to 1, 2 or 3 and names the
    // take. A shot lasts 0.05 s and 0.1 s is heard, so shots do not overlap and add up.
    levels.insert(static_cast<int>(std::lround(Peak(Hear(b, 0.1)) * 10.0f)));
  }
  EXPECT_EQ(levels, (std::set<int>{1, 2, 3})) << "every take is heard";
  EXPECT_EQ(rt.GetRandom().NextU32(), reference.NextU32()) << "the game's generator was not drawn from";
}

TEST_F(AudioBackendTest, ADeviceThatComesLaterIsUsedAndOneThatGoesLeavesTheGameSilentNotStuck) {
  SdlAudioBackend& b = Backend(false);
  EXPECT_FALSE(b.HasDevice());
  auto& music = Source(Tone("music", 300.0, 0.4f, 1.0), true);
  auto& effects = Source(nullptr, false);
  effects.PlayOneShot(Tone("coin", 900.0, 0.4f, 0.2), 1.0f);  // nowhere to go: dropped
  b.Update(0.0);
  EXPECT_FALSE(b.HasDevice());

  // Plugged in: SDL's word for it is enough to try at once.
  wiring.present = true;
  b.Update(0.2);
  EXPECT_FALSE(b.HasDevice()) << "no retry before its time without a word from SDL";
  b.DeviceListChanged();
  b.Update(0.3);
  ASSERT_TRUE(b.HasDevice());
  EXPECT_NEAR(Peak(Hear(b, 0.3)), 0.4f, 0.01f) << "the music carries on, the old coin is not played late";

  // Pulled out: silent, and every call still returns at once.
  wiring.alive = false;
  wiring.present = false;
  b.Update(1.0);
  EXPECT_FALSE(b.HasDevice());
  effects.PlayOneShot(Tone("coin", 900.0, 0.4f, 0.2), 1.0f);
  music.SetVolume(0.5f);
  music.Stop();
  music.Play();
  // Back again, found by the retry alone (no word from SDL): the music plays.
  wiring.present = true;
  b.Update(1.5);
  EXPECT_FALSE(b.HasDevice());
  b.Update(2.1);
  ASSERT_TRUE(b.HasDevice());
  EXPECT_EQ(wiring.opens, 2);
  EXPECT_NEAR(Peak(Hear(b, 0.3), kRate / 5), 0.2f, 0.01f);
}

TEST_F(AudioBackendTest, InterfaceCuesPlayOverTheInterfaceSourceAndHonourItsMute) {
  SdlAudioBackend& b = Backend();
  int heardByTrace = 0;
  // Listens where ordinary one-shots are announced; the count must stay 0 although the clicks are
  // heard.
  b.oneShots.Add(engine::Delegate<const engine::OneShot&>::FromCallable(
      [&](const engine::OneShot&) { ++heardByTrace; }));
  const InterfaceSounds sounds(Tone("click", 2000.0, 0.3f, 0.05), Tone("denied", 300.0, 0.6f, 0.2));
  auto& ui = Source(nullptr, false);
  engine::InterfaceCues cues;
  cues.Push(engine::InterfaceCue::Press, nullptr);
  cues.Push(engine::InterfaceCue::Press, nullptr);
  sounds.Play(cues, b, &ui);
  EXPECT_NEAR(Peak(Hear(b, 0.1)), 0.3f, 0.01f) << "one click for a frame's presses";
  cues.Push(engine::InterfaceCue::Refuse, nullptr);
  sounds.Play(cues, b, &ui);
  // The refusal lasts 0.2 s and 0.25 s is heard, so none of it is left to spoil the exact zero
  // expected after the mute.
  EXPECT_NEAR(Peak(Hear(b, 0.25)), 0.6f, 0.01f) << "a refused tap is heard as refused";
  ui.SetMute(true);
  sounds.Play(cues, b, &ui);
  EXPECT_EQ(Peak(Hear(b, 0.1)), 0.0f) << "sounds off";
  sounds.Play(cues, b, nullptr);
  EXPECT_EQ(heardByTrace, 0) << "nothing that records the game's sounds hears them";
}

TEST_F(AudioBackendTest, AMissileClosingInIsHeardLouderAndTheHissFadesWhenItGoes) {
  SdlAudioBackend& b = Backend();
  const MissileHiss hiss(Tone("hiss", 4000.0, 0.5f, 1.0));
  EXPECT_EQ(MissileHiss::VolumeAt(0.0f), 1.0f);
  EXPECT_GT(MissileHiss::VolumeAt(5.0f), MissileHiss::VolumeAt(15.0f));
  EXPECT_EQ(MissileHiss::VolumeAt(MissileHiss::kReach), 0.0f);
  EXPECT_EQ(MissileHiss::VolumeAt(std::numeric_limits<float>::infinity()), 0.0f);

  engine::Scene& scene = rt.GetScene();
  engine::SceneObject& plane = scene.CreateObject("Plane");
  engine::SceneObject& far = scene.CreateObject("Missile_1");
  engine::SceneObject& near = scene.CreateObject("Missile_2");
  far.GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
  near.GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
  auto& effects = Source(nullptr, false);
  // The farther missile comes first, so taking the first in the list instead of the nearest would
  // fail.
  const std::vector<engine::SceneObject*> missiles{&far, &near};

  hiss.Update(missiles, &plane, &effects, b);
  const float nearLevel = Peak(Hear(b, 0.5), kRate / 4);
  EXPECT_NEAR(nearLevel, 0.5f * MissileHiss::VolumeAt(6.0f), 0.02f) << "the nearest missile sets it";
  // The hidden missile stays in the list but no longer counts, so the one 20 units away sets the
  // level.
  near.SetActive(false);
  hiss.Update(missiles, &plane, &effects, b);
  EXPECT_NEAR(Peak(Hear(b, 0.5), kRate / 4), 0.5f * MissileHiss::VolumeAt(20.0f), 0.02f);
  effects.SetMute(true);
  hiss.Update(missiles, &plane, &effects, b);
  const auto fading = Hear(b, 0.5);
  // The first hundredth of a second must still reach 80 % of the level before the mute.
  EXPECT_GT(Peak(fading, 0, kRate / 100), 0.5f * 0.8f * MissileHiss::VolumeAt(20.0f)) << "faded, not cut";
  EXPECT_LT(Peak(fading, kRate / 4), 1e-3f) << "sounds off: silent";
}

// --- SDL's own drivers

/// Points SDL at one of its drivers for the life of a test.
class SdlDriver {
 public:
  SdlDriver(const char* driver, const std::string& file = "") {
    // SDL reads these variables when it opens audio, so the object must be made before the
    // backend. The 1 replaces a value that is already set.
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!file.empty()) setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~SdlDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

bool HaveSdl() {
  std::string failure;
  return LoadDesktopLibraries(failure);
}

TEST_F(AudioBackendTest, OpensSdlsDummyDeviceAndPlaysThroughIt) {
  if (!HaveSdl()) GTEST_SKIP() << "SDL is not installed";
  SdlDriver driver("dummy");
  auto backend = std::make_unique<SdlAudioBackend>();
  SdlAudioBackend& b = *backend;
  rt.SetAudioBackend(std::move(backend));
  ASSERT_TRUE(b.HasDevice());
  Source(Tone("music", 300.0, 0.4f, 1.0), true);
  b.Update(0.0);
  b.PauseAll();
  b.ResumeAll();
  EXPECT_TRUE(b.HasDevice());
}

TEST_F(AudioBackendTest, WhatSdlsDiskDeviceWritesIsTheLimitedMix) {
  if (!HaveSdl()) GTEST_SKIP() << "SDL is not installed";
  const contrail::test::TempFolder folder("disk-audio");
  const std::string file = folder.File("heard.raw");
  {
    SdlDriver driver("disk", file);
    auto backend = std::make_unique<SdlAudioBackend>();
    SdlAudioBackend& b = *backend;
    rt.SetAudioBackend(std::move(backend));
    ASSERT_TRUE(b.HasDevice());
    Source(Tone("music", 200.0, 1.0f, 1.0), true);
    Source(Tone("engine", 310.0, 1.0f, 1.0), true);
    // SDL's device takes samples on its own thread in real time, so the test has to wait for some
    // to be written.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    rt.SetAudioBackend(std::make_unique<engine::HeadlessAudioBackend>());  // closes the device
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  ASSERT_GT(samples.size(), 2000u);
  int peak = 0;
  // Widened to int before abs, since 32768 does not fit in 16 bits.
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 16000) << "heard";
  // The 1 allows for rounding when the mix is turned into 16-bit samples.
  EXPECT_LE(peak, static_cast<int>(SdlAudioBackend::kCeiling * 32767.0f) + 1) << "never clipped";
}

}  // namespace
}  // namespace desktop
