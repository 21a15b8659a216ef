// SPDX-License-Identifier: MIT
#pragma once
/// What the page hears beyond the game's own sources, once a tick: the
/// cues of play (a missile's warning, a near miss, missiles destroying each
/// other, the game's end and a new best), the engine's turn and the hold of
/// a paused game. It
/// reads the game (SoundDirector) and tells the page's audio; the game and
/// its trace are untouched.

#include <array>

#include "content/sound_director.h"
#include "engine/audio_clip.h"

namespace engine {
class Runtime;
}
namespace contrail::content {
struct GameScene;
}

namespace web {

class WebAudioBackend;

class PageSounds {
 public:
  PageSounds(const contrail::content::GameScene& scene, WebAudioBackend& audio);
  /// After each tick.
  void Play(engine::Runtime& rt);

 private:
  const contrail::content::GameScene& scene_;
  WebAudioBackend& audio_;
  contrail::content::SoundDirector director_;
  std::array<engine::AudioClipPtr, contrail::content::kSoundCueCount> cues_;
};

}  // namespace web
