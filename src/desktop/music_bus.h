// SPDX-License-Identifier: MIT
#pragma once
/// The music a desktop plays in place of the game's one loop: the menu's
/// track, or the play track with its intensity layer faded in as danger
/// rises. The two play tracks share one position, so the layer stays on the
/// track's beat; a track that comes in after it was silent starts from its
/// top. It is mixed one sample at a time, on the sound device's thread.

#include "content/sound_director.h"
#include "engine/audio_clip.h"

namespace desktop {

class MusicBus {
 public:
  /// How long the menu's and the play track take to cross over, and how
  /// quickly the layer follows the danger (time constants, seconds).
  static constexpr double kCrossSeconds = 0.5;
  static constexpr double kLayerSeconds = 0.3;

  /// The play track and its layer must be as long as each other; a missing
  /// clip plays as silence.
  void SetTracks(engine::AudioClipPtr menu, engine::AudioClipPtr play, engine::AudioClipPtr layer, int rate);
  bool HasTracks() const { return menu_.clip || play_.clip; }

  /// Which track plays, and the layer's share (0 … 1). `snap` jumps straight
  /// there (the music is silent anyway) instead of crossing over.
  void Set(contrail::content::MusicScene scene, float danger, bool snap);

  /// The next sample of the music.
  float Next();

 private:
  struct Track {
    engine::AudioClipPtr clip;
    float gain = 0.0f;
    float target = 0.0f;
  };
  static float Sample(const Track& t, size_t position);

  Track menu_, play_, layer_;
  size_t menuAt_ = 0, playAt_ = 0;
  float cross_ = 0.0f, layerRate_ = 0.0f;
};

}  // namespace desktop
