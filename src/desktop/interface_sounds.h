// SPDX-License-Identifier: MIT
#pragma once
/// The interface's own sounds on a desktop: a click when a button is pressed
/// and a soft "denied" when a tap is refused, played from the cues of the
/// frame just ticked.

#include "engine/audio_clip.h"
#include "engine/interface_cues.h"

namespace engine {
class AudioBackend;
class AudioSource;
}  // namespace engine

namespace desktop {

class InterfaceSounds {
 public:
  InterfaceSounds(engine::AudioClipPtr press, engine::AudioClipPtr refuse)
      : press_(std::move(press)), refuse_(std::move(refuse)) {}

  /// Plays each kind of cue once at most, over `source` (the interface's
  /// source: its mute is the sound setting, its volume theirs). They go to
  /// the backend directly, so nothing that records the game's sounds hears
  /// them. Without a source nothing plays.
  void Play(const engine::InterfaceCues& cues, engine::AudioBackend& audio,
            engine::AudioSource* source) const;

 private:
  engine::AudioClipPtr press_;
  engine::AudioClipPtr refuse_;
};

}  // namespace desktop
