// SPDX-License-Identifier: MIT
#include "world/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::SceneObject;

// At 100 samples per second the default makes 1000 zero samples, a silent clip of 10 s that
// outlasts the time these tests let pass.
AudioClipPtr Clip(const std::string& name, float seconds = 10.0f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->samples.assign(static_cast<size_t>(seconds * 100), 0);
  clip->sampleRate = 100;
  return clip;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // The tick runs the manager's hooks, so the shared instance is set and the loops are playing
  // before a test body begins.
  SoundManagerTest() {
    sounds = &Make("sounds");
    scene.Tick(0.1f);
  }

  /// A sound manager with its four sources; engine and music loop from the start.
  SoundManager& Make(const std::string& name) {
    // The sources and clips have to be in place before the next tick, when the hooks use them.
    SceneObject& o = scene.CreateObject(name);
    auto& m = o.AddComponent<SoundManager>();
    m.efxSource = &o.AddComponent<AudioSource>();
    m.engineSource = &o.AddComponent<AudioSource>();
    m.musicSource = &o.AddComponent<AudioSource>();
    m.uiSource = &o.AddComponent<AudioSource>();
    m.engineSource->SetClip(Clip("engine"));
    m.engineSource->SetLoop(true);
    m.musicSource->SetClip(Clip("music"));
    m.musicSource->SetLoop(true);
    m.explosion = Clip("explosion", 1.0f);
    return m;
  }

  // The cast is unchecked and relies on the test runtime using the headless backend, which keeps a
  // list of calls to inspect.
  engine::HeadlessAudioBackend& Backend() {
    return static_cast<engine::HeadlessAudioBackend&>(rt.GetAudio());
  }

  // Must stay the first member: the scene reference is taken from it, and the constructor creates
  // objects in that scene.
  test::FreshRuntime rt{1};
  engine::Scene& scene = rt.GetScene();
  SoundManager* sounds = nullptr;
};

TEST_F(SoundManagerTest, WithSoundsOffTheEngineStaysSilentUntilSoundsComeBack) {
  EXPECT_EQ(SoundManager::instance, sounds);
  SoundManager::instance->EnableSounds(false);
  // The engine is started while sounds are off. It stays muted, but the request is remembered,
  // which is what the second half of the test depends on.
  SoundManager::instance->StartEngineSound(true);
  EXPECT_TRUE(sounds->engineSource->Mute());
  EXPECT_TRUE(sounds->efxSource->Mute());
  EXPECT_TRUE(sounds->uiSource->Mute());

  // Sounds switched on during a game bring the started engine back.
  SoundManager::instance->EnableSounds(true);
  EXPECT_FALSE(sounds->engineSource->Mute());
  EXPECT_FALSE(sounds->efxSource->Mute());
  SoundManager::instance->StartEngineSound(false);
  EXPECT_TRUE(sounds->engineSource->Mute());
  SoundManager::instance->StartEngineSound(true);
  EXPECT_FALSE(sounds->engineSource->Mute());
}

/// A sequence of calls, then whether the engine source is muted. A setting
/// switched in the menu (EnableSounds(true) with no game) must not start the
/// engine's drone.
struct EngineCase {
  const char* name;
  std::vector<std::pair<char, bool>> calls;  // 'E' EnableSounds, 'S' StartEngineSound
  // The effects flag covers both the effect source and the UI source, which follow the sounds
  // switch alone.
  bool engineMuted;
  bool effectsMuted;
};

TEST_F(SoundManagerTest, TheEngineDronesOnlyWhileItsSoundIsStarted) {
  const std::vector<EngineCase> cases = {
      {"menu: a setting switched before any game", {{'S', false}, {'E', true}}, true, false},
      {"menu: sounds off and on again", {{'S', false}, {'E', false}, {'E', true}}, true, false},
      {"menu after a game ended", {{'S', true}, {'S', false}, {'E', true}}, true, false},
      {"never started at all", {{'E', true}}, true, false},
      {"in play: a setting switched", {{'S', true}, {'E', true}}, false, false},
      {"in play: sounds off then on", {{'S', true}, {'E', false}, {'E', true}}, false, false},
      {"started with sounds off, then on", {{'E', false}, {'S', true}, {'E', true}}, false, false},
      {"sounds off in play", {{'S', true}, {'E', false}}, true, true},
      {"restart after a game over", {{'S', true}, {'S', false}, {'E', true}, {'S', true}}, false, false},
  };
  // The engine is heard only when the latest 'S' and the latest 'E' are both true. For S true, E
  // false, E true both end up true, so it is unmuted; for S true, S false, E true the last start
  // is false, so it stays muted.
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the state before the first frame: sounds on, engine stopped.
    sounds->EnableSounds(true);
    // The cases share one manager, so without this reset the last calls of one case would decide
    // the start of the next.
    sounds->StartEngineSound(false);
    for (const auto& [call, value] : c.calls) {
      // Anything other than 'E' counts as a start call, so a mistyped letter in the table would go
      // unnoticed.
      if (call == 'E')
        sounds->EnableSounds(value);
      else
        sounds->StartEngineSound(value);
    }
    EXPECT_EQ(sounds->engineSource->Mute(), c.engineMuted);
    EXPECT_EQ(sounds->efxSource->Mute(), c.effectsMuted);
    EXPECT_EQ(sounds->uiSource->Mute(), c.effectsMuted);
  }
}

TEST_F(SoundManagerTest, TheSoundSwitchLeavesTheMusicAlone) {
  sounds->EnableSounds(false);
  EXPECT_FALSE(sounds->musicSource->Mute());
  // Volume is checked as well as mute, since the music is silenced through its volume.
  EXPECT_EQ(sounds->musicSource->Volume(), 1.0f);
  EXPECT_TRUE(sounds->musicSource->IsPlaying());
}

TEST_F(SoundManagerTest, MusicAtVolumeZeroKeepsPlayingAndResumesWhereItIs) {
  ASSERT_TRUE(sounds->musicSource->IsPlaying());
  scene.Tick(0.3f);
  sounds->musicSource->SetVolume(0.0f);  // the music switch turned off
  scene.Tick(0.3f);
  EXPECT_TRUE(sounds->musicSource->IsPlaying());
  // Read while the music is silent. A later position greater than this shows that it went on
  // playing and did not start over. About one second passes in the whole test, so the 10 s clip
  // never wraps back to a smaller time.
  const float position = sounds->musicSource->PlaybackTime();
  scene.Tick(0.3f);
  sounds->musicSource->SetVolume(1.0f);
  EXPECT_TRUE(sounds->musicSource->IsPlaying());
  EXPECT_GT(sounds->musicSource->PlaybackTime(), position);
}

TEST_F(SoundManagerTest, PlaySingleOverlapsOnTheEffectSourceAtTheGivenScale) {
  // Setting up the fixture has already made calls to the backend, and they must not mix with the
  // two effects below.
  Backend().calls.clear();
  sounds->PlaySingle(sounds->explosion, 0.25f);
  sounds->PlaySingle(sounds->explosion, 1.0f);
  std::vector<float> volumes;
  for (const auto& call : Backend().calls) {
    // Other kinds of calls are skipped, so the test depends on the one-shots and their order
    // alone.
    if (call.kind != engine::HeadlessAudioBackend::Kind::PlayOneShot) continue;
    EXPECT_EQ(call.source, sounds->efxSource);
    EXPECT_EQ(call.clip, "explosion");
    volumes.push_back(call.volume);
  }
  // Two separate entries show that the second effect did not replace the first. Both scales are
  // exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(volumes, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(SoundManagerTest, ASecondSoundManagerRemovesItself) {
  SoundManager& second = Make("second sounds");
  SceneObject* secondObject = &second.Object();
  scene.Tick(0.1f);
  EXPECT_EQ(SoundManager::instance, sounds);
  // Looked up by name, because the reference to the second manager must not be used once its
  // object is gone.
  EXPECT_EQ(scene.Find("second sounds"), nullptr);
  EXPECT_NE(scene.Find("sounds"), nullptr);
  (void)secondObject;
}

TEST_F(SoundManagerTest, TheSharedInstanceGoesWithItsObject) {
  scene.Destroy(sounds->Object());
  // From here on the fixture's own pointer refers to a destroyed manager, so the test looks at the
  // static instance instead.
  scene.Tick(0.1f);
  EXPECT_EQ(SoundManager::instance, nullptr);
}

TEST_F(SoundManagerTest, RandomizeSfxPicksAClipAndAPitchInRange) {
  const std::vector<AudioClipPtr> clips{Clip("a", 1), Clip("b", 1), Clip("c", 1)};
  std::set<std::string> picked;
  // With even odds, the chance that a given clip never comes up in 60 picks is (2/3)^60, about 3
  // in 100 billion, so the check that all three appear is stable.
  for (int k = 0; k < 60; ++k) {
    sounds->RandomizeSfx(clips);
    picked.insert(sounds->efxSource->Clip()->name);
    // The pitch may stray 5 percent to either side of normal.
    EXPECT_GE(sounds->efxSource->Pitch(), 0.95f);
    EXPECT_LE(sounds->efxSource->Pitch(), 1.05f);
    EXPECT_TRUE(sounds->efxSource->IsPlaying());
  }
  EXPECT_EQ(picked, (std::set<std::string>{"a", "b", "c"}));
  sounds->RandomizeSfx({});  // nothing to pick from: nothing happens
}

}  // namespace
}  // namespace contrail
