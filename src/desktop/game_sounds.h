// SPDX-License-Identifier: MIT
#pragma once
/// Everything a desktop hears beyond the game's own sources, once a tick:
/// the interface's clicks, the missiles' hiss, the music's tracks and
/// intensity, the engine's steering, the cues of play and the hold of a
/// paused game. It reads the game (SoundDirector) and tells the mixer; the
/// game and its trace are untouched.

#include <array>

#include "content/sound_director.h"
#include "desktop/interface_sounds.h"
#include "desktop/missile_hiss.h"
#include "engine/audio_clip.h"

namespace engine {
class Runtime;
}
namespace contrail::content {
struct GameScene;
}

namespace desktop {

class SdlAudioBackend;

class GameSounds {
 public:
  GameSounds(const contrail::content::GameScene& scene, SdlAudioBackend& audio);

  /// After each tick.
  void Play(engine::Runtime& rt);

  const contrail::content::SoundDirector& Director() const { return director_; }

 private:
  const contrail::content::GameScene& scene_;
  SdlAudioBackend& audio_;
  contrail::content::SoundDirector director_;
  const InterfaceSounds interface_;
  const MissileHiss hiss_;
  std::array<engine::AudioClipPtr, contrail::content::kSoundCueCount> cues_;
  const std::vector<engine::SceneObject*> noMissiles_;
};

}  // namespace desktop
