// SPDX-License-Identifier: MIT
#include "desktop/music_bus.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// Mixes a track and its layer one sample at a time. Set records the wanted score and layer target,
// and Next eases the gains towards them, changing track once the old one has faded. Until Start
// has made the sequencer, Next returns silence.
constexpr float kSilent = 1e-4f;

// Per-sample smoothing step: after `seconds`, the gap to a fixed target has shrunk to about 1/e.
float Rate(double seconds, int rate) { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate))); }

}  // namespace

using Score = contrail::content::MusicSequencer::Score;

void MusicBus::Start(int rate) {
  if (!sequencer_) sequencer_ = std::make_unique<contrail::content::MusicSequencer>();
  change_ = Rate(kChangeSeconds, rate);
  layerRate_ = Rate(kLayerSeconds, rate);
}

void MusicBus::Set(contrail::content::MusicScene scene, float danger, bool snap) {
  using contrail::content::MusicScene;
  if (scene == MusicScene::Held) return;  // the music's source fades; the track keeps its place
  wanted_ = scene == MusicScene::Play ? Score::Play : Score::Menu;
  layerTarget_ = wanted_ == Score::Play ? std::clamp(danger, 0.0f, 1.0f) : 0.0f;
  if (snap && sequencer_ && sequencer_->Playing() != wanted_) {
    sequencer_->Restart(wanted_);
    layerGain_ = layerTarget_;
  }
}

float MusicBus::Next() {
  if (!sequencer_) return 0.0f;
  if (sequencer_->Playing() != wanted_) {
    // The old track fades out, then the new one starts from its top.
    gain_ += (0.0f - gain_) * change_;
    // The decay only approaches zero, so a threshold ends it: from full gain about 9.2 time
    // constants, roughly 0.55 s.
    if (gain_ < kSilent) {
      sequencer_->Restart(wanted_);
      gain_ = 0.0f;
    }
  } else {
    gain_ += (1.0f - gain_) * change_;
  }
  layerGain_ += (layerTarget_ - layerGain_) * layerRate_;
  float track = 0.0f, layer = 0.0f;
  sequencer_->Next(track, layer);
  return gain_ * (track + layerGain_ * layer);
}

}  // namespace desktop
