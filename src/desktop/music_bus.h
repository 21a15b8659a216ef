// SPDX-License-Identifier: MIT
#pragma once
/// The music a desktop plays in place of the game's one loop: the menu's
/// track, or the play track with its intensity layer faded in as danger
/// rises (MusicSequencer). Going from one to the other, the music fades out
/// quickly and the new track starts from its top. It is mixed one sample at
/// a time, on the sound device's thread.

#include <memory>

#include "content/music_sequencer.h"
#include "content/sound_director.h"

namespace desktop {

class MusicBus {
 public:
  /// How quickly a track gives way to the other, and how quickly the layer
  /// follows the danger (time constants, seconds).
  static constexpr double kChangeSeconds = 0.06;
  static constexpr double kLayerSeconds = 0.3;

  /// Makes the tracks (until then the bus has none and gives silence).
  void Start(int rate);
  bool HasTracks() const { return sequencer_ != nullptr; }

  /// Which track plays, and the layer's share (0 … 1). `snap` changes track
  /// at once (the music is silent anyway) instead of fading first.
  void Set(contrail::content::MusicScene scene, float danger, bool snap);

  /// The next sample of the music.
  float Next();

 private:
  std::unique_ptr<contrail::content::MusicSequencer> sequencer_;
  contrail::content::MusicSequencer::Score wanted_ = contrail::content::MusicSequencer::Score::Menu;
  float gain_ = 1.0f, layerGain_ = 0.0f, layerTarget_ = 0.0f;
  float change_ = 0.0f, layerRate_ = 0.0f;
};

}  // namespace desktop
