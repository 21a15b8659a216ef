// SPDX-License-Identifier: MIT
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using Kind = engine::HeadlessAudioBackend::Kind;

// Tests audio sources against a headless backend that records calls, with playback timed by the
// game clock instead of a sound device. The helper builds silent clips at 1000 samples per second,
// so half a second is 500 samples. Tests make a live source, change it or move the clock, then
// compare its state and the exact sequence of recorded calls. One-shots are also collected through
// a listener. A last test, outside the fixture, covers the conversion between float and 16-bit
// samples.
std::shared_ptr<AudioClip> MakeClip(const std::string& name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 1000;
  clip->samples.assign(static_cast<size_t>(seconds * 1000.0f), 0);
  return clip;
}

// Holds a copy of the clip's name, so the record can be read after the callback has returned.
struct HeardShot {
  std::string clip;
  float volume;
  bool muted;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio().oneShots.Add(
        engine::Delegate<const engine::OneShot&>::FromCallable([this](const engine::OneShot& s) {
          shots.push_back({s.clip.name, s.volume, s.muted});
        }));
  }
  engine::HeadlessAudioBackend& audio() { return dynamic_cast<engine::HeadlessAudioBackend&>(rt.GetAudio()); }
  std::vector<Kind> Kinds() const {
    std::vector<Kind> out;
    // The cast is needed because audio() is not const; the calls are only read here.
    for (auto& c : const_cast<AudioTest*>(this)->audio().calls) out.push_back(c.kind);
    return out;
  }
  /// A live source, created and enabled.
  AudioSource& MakeSource(bool playOnAwake, std::shared_ptr<AudioClip> clip = nullptr) {
    engine::SceneObject& obj = scene.CreateObject("Speaker");
    auto& s = obj.AddComponent<AudioSource>();
    s.playOnAwake = playOnAwake;
    s.SetClip(std::move(clip));
    // The flag and the clip must be set before this, because creation enables the source and
    // play-on-awake acts at that moment. Settings made earlier send nothing to the backend, which
    // lets the tests expect exact call lists.
    scene.RunPendingCreation();
    return s;
  }
  // Moves the clock without ticking the scene, so a source has to derive its position from the
  // time rather than from updates.
  void Advance(double seconds) { rt.GetTime().time += seconds; }

  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  engine::Scene& scene = rt.GetScene();
  std::vector<HeardShot> shots;
};

TEST_F(AudioTest, PlayOnAwakeStartsOnEveryEnableAndDisablingStops) {
  AudioSource& s = MakeSource(true, MakeClip("music", 10.0f));
  EXPECT_TRUE(s.IsPlaying());
  s.Object().SetActive(false);
  EXPECT_FALSE(s.IsPlaying());
  s.Object().SetActive(true);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play}));
  ASSERT_FALSE(audio().calls.empty());
  EXPECT_EQ(audio().calls[0].clip, "music");

  AudioSource& quiet = MakeSource(false, MakeClip("engine", 10.0f));
  EXPECT_FALSE(quiet.IsPlaying());
}

struct PlaybackCase {
  bool loop;
  float pitch;
  double after;
  bool playing;
};

// Uses the parameter interface because TestWithParam would add a second Test base beside the one
// from AudioTest.
class PlaybackTest : public AudioTest, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(PlaybackTest, ClipEndsOnTheGameClock) {
  const PlaybackCase c = GetParam();
  AudioSource& s = MakeSource(false, MakeClip("tone", 0.5f));
  s.SetLoop(c.loop);
  s.SetPitch(c.pitch);
  s.Play();
  Advance(c.after);
  EXPECT_EQ(s.IsPlaying(), c.playing);
}

// The clip lasts 0.5 s divided by the pitch: 0.25 s at pitch 2, so it is over at 0.26, and 1 s at
// pitch 0.5, so it still plays at 0.9. A looping source does not run out.
INSTANTIATE_TEST_SUITE_P(Cases, PlaybackTest,
                         ::testing::Values(PlaybackCase{false, 1.0f, 0.49, true},
                                           PlaybackCase{false, 1.0f, 0.51, false},
                                           PlaybackCase{false, 2.0f, 0.26, false},
                                           PlaybackCase{false, 0.5f, 0.9, true},
                                           PlaybackCase{true, 1.0f, 100.0, true}));

TEST_F(AudioTest, PauseHoldsThePositionAndUnPauseCarriesOn) {
  AudioSource& s = MakeSource(false, MakeClip("tone", 1.0f));
  s.Play();
  Advance(0.25);
  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(s.IsPaused());
  // Time spent paused must not count towards the position.
  Advance(5.0);
  EXPECT_NEAR(s.PlaybackTime(), 0.25f, 1e-4);
  s.UnPause();
  Advance(0.5);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.PlaybackTime(), 0.75f, 1e-4);
  // The position would now be 0.25 + 0.5 + 0.3 = 1.05, past the clip's single second.
  Advance(0.3);
  EXPECT_FALSE(s.IsPlaying());
  // Running out sends no Stop; the backend hears only explicit requests.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::UnPause}));
}

TEST_F(AudioTest, OnlyRealChangesReachTheBackend) {
  AudioSource& s = MakeSource(false);
  s.SetVolume(0.5f);
  s.SetVolume(0.5f);
  s.SetMute(true);
  s.SetMute(true);
  s.SetVolume(3.0f);
  s.SetVolume(NAN);
  s.SetPitch(INFINITY);
  // The four changes are volume 0.5, mute, volume 3 held at 1, and a NaN volume turned into 0.
  // Repeated values send nothing, and the infinite pitch is dropped, leaving the pitch at 1.
  ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::SourceChanged, Kind::SourceChanged, Kind::SourceChanged,
                                        Kind::SourceChanged}));
  EXPECT_EQ(audio().calls[0].volume, 0.5f);
  EXPECT_TRUE(audio().calls[1].mute);
  EXPECT_EQ(audio().calls[2].volume, 1.0f);
  EXPECT_EQ(audio().calls[3].volume, 0);
  EXPECT_EQ(s.Pitch(), 1.0f);
  EXPECT_EQ(rt.GetLog().ErrorCount(), 1);
}

TEST_F(AudioTest, ChangingTheClipStopsThePlayingOne) {
  AudioSource& s = MakeSource(true, MakeClip("a", 5.0f));
  s.SetClip(MakeClip("b", 5.0f));
  EXPECT_FALSE(s.IsPlaying());
  // The old clip is stopped before the change is reported. The new one does not start by itself,
  // although the source plays on awake.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::SourceChanged}));
}

TEST_F(AudioTest, OneShotsAreHeardWithTheEffectiveVolumeAndLeaveTheSourceAlone) {
  AudioSource& s = MakeSource(true, MakeClip("engine", 5.0f));
  s.SetVolume(0.5f);
  auto coin = MakeClip("coin", 0.2f);
  s.PlayOneShot(coin, 0.4f);
  s.SetMute(true);
  // Goes through the overload that takes a reference, with the default volume scale.
  s.PlayOneShot(*coin);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Clip()->name, "engine");

  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].clip, "coin");
  // Source volume times the shot's own scale: 0.5 · 0.4 = 0.2. The second shot has no scale given
  // and keeps 0.5, since muting sets a flag and does not zero the volume.
  EXPECT_FLOAT_EQ(shots[0].volume, 0.2f);
  EXPECT_FALSE(shots[0].muted);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.5f);
  EXPECT_TRUE(shots[1].muted);  // reported, flagged: the listener decides
  EXPECT_EQ(audio().calls.back().kind, Kind::PlayOneShot);
  EXPECT_EQ(audio().calls.back().clip, "coin");
}

// Each refusal logs one error and reaches no listener: first the missing clip, then the disabled
// source.
TEST_F(AudioTest, OneShotsNeedAClipAndAnEnabledSource) {
  AudioSource& s = MakeSource(false);
  s.PlayOneShot(nullptr);
  s.SetEnabled(false);
  s.PlayOneShot(MakeClip("coin", 0.1f));
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(rt.GetLog().ErrorCount(), 2);
}

TEST_F(AudioTest, AClonePlaysOnItsOwnAndIsForgottenWhenDestroyed) {
  engine::SceneObject& tmpl = scene.CreateTemplate("Siren");
  auto& t = tmpl.AddComponent<AudioSource>();
  t.playOnAwake = false;
  t.SetVolume(0.3f);
  t.SetLoop(true);
  t.SetClip(MakeClip("siren", 1.0f));
  EXPECT_TRUE(audio().calls.empty());  // a template is no sound

  engine::SceneObject& clone = scene.Instantiate(tmpl);
  auto* c = clone.GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Volume(), 0.3f);
  EXPECT_TRUE(c->Loop());
  // The clone shares the clip with its template; the pointers are equal.
  EXPECT_EQ(c->Clip(), t.Clip());
  EXPECT_FALSE(c->IsPlaying());
  c->Play();
  scene.Destroy(clone);
  // The tick carries out the destruction. After it, c may only be compared as an address, not
  // dereferenced.
  scene.Tick(1.0f / 60.0f);
  ASSERT_FALSE(audio().calls.empty());
  EXPECT_EQ(audio().calls.back().kind, Kind::SourceDestroyed);
  EXPECT_EQ(audio().calls.back().source, c);
}

}  // namespace

TEST(AudioClipSamples, KeepSixteenBitsAndHoldLouderValuesAtFullScale) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0.0f, 0.0f},     {1.0f, 1.0f}, {-1.0f, -1.0f}, {0.5f, 0.5f},
                        {-0.25f, -0.25f}, {1.7f, 1.0f}, {-3.0f, -1.0f}};
  AudioClip clip;
  std::vector<float> in;
  for (const Case& c : cases) in.push_back(c.in);
  clip.SetSamples(in);
  // Stops here on a mismatch, because the loop below indexes the output by the input's size.
  ASSERT_EQ(clip.samples.size(), in.size());
  const std::vector<float> out = clip.Floats();
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_NEAR(out[i], cases[i].out, 0.5f / engine::kAudioSampleFullScale) << "from " << cases[i].in;
  EXPECT_EQ(clip.samples[1], 32767);
  // The scale is symmetric: full negative is -32767, so -32768 is not used for it.
  EXPECT_EQ(clip.samples[2], -32767);
}
