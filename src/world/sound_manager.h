// SPDX-License-Identifier: MIT
#pragma once
/// The game's sounds: its audio sources and clips, the sound switch and the
/// plane's engine sound. Every part reaches it through the one shared instance.

#include <vector>

#include "engine/audio_clip.h"
#include "engine/behaviour.h"

namespace engine {
class AudioSource;
}

namespace contrail {

class SoundManager : public engine::Behaviour {
 public:
  /// Played once for every explosion.
  engine::AudioClipPtr explosion;
  /// Designer reference; the music source holds the clip that plays.
  engine::AudioClipPtr music;
  /// Played once when a coin is collected.
  engine::AudioClipPtr coin;
  /// Designer references, not played by code.
  engine::AudioClipPtr Tree;
  engine::AudioClipPtr Life;
  /// Played once when a game starts or continues.
  engine::AudioClipPtr StartGame;

  /// One-shot effect sounds.
  engine::AudioSource* efxSource = nullptr;
  /// The plane's engine (looped in the scene), switched by muting.
  engine::AudioSource* engineSource = nullptr;
  /// Music (looped in the scene); the music switch sets its volume to 1 or 0.
  engine::AudioSource* musicSource = nullptr;
  /// Interface sounds; its mute flag is also the record of whether sounds are on.
  engine::AudioSource* uiSource = nullptr;

  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;

  /// The session's shared instance (one per thread): the first sound manager
  /// created; null before that, after it is destroyed and after the session ends.
  static thread_local SoundManager* instance;

  /// Mutes (false) or unmutes (true) the engine, interface and effect sources;
  /// the music is not touched. The engine source is unmuted only while the
  /// engine sound is started (see StartEngineSound).
  void EnableSounds(bool soundsEnabled);
  /// Switches the engine sound on or off; with sounds off it stays silent
  /// (and sounds switched on later unmute it while it is started).
  void StartEngineSound(bool v);
  /// Plays `clip` once on the effect source, over whatever it is playing.
  void PlaySingle(const engine::AudioClipPtr& clip, float volumeScale);
  /// Plays one of `clips`, picked at random, at a random pitch between
  /// lowPitchRange and highPitchRange.
  void RandomizeSfx(const std::vector<engine::AudioClipPtr>& clips);

  void VisitReferences(engine::ReferenceVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  /// At the session's end (see session_slots.h).
  static void ForgetInstance();

  /// Between StartEngineSound(true) and StartEngineSound(false).
  bool engineStarted_ = false;

  ENGINE_COMPONENT(SoundManager)
};

}  // namespace contrail
