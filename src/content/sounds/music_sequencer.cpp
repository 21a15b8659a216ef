// SPDX-License-Identifier: MIT
// The music sequencer (content/music_sequencer.h): each ring holds the bar playing, the next one
// made ahead, and what rings on past that one's end.

#include "content/music_sequencer.h"

#include <algorithm>
#include <cmath>

#include "content/sounds/synthesis.h"

namespace contrail::content {

using namespace sounds;

namespace {

// How far past its bar's end a bar rings on at most (the tune's last echo; the
// layer's short notes), in samples.
const size_t kTrackTail = SampleCount(0.8);
const size_t kLayerTail = SampleCount(0.2);
// What brings each track to the music's loudness (-20 LUFS; the layer some
// 2.5 dB on top at full danger), measured over the whole track.
constexpr float kPlayGain = 0.554f;
constexpr float kMenuGain = 0.773f;
constexpr float kLayerGain = 1.08f;

}  // namespace

size_t MusicSequencer::BarSamples() { return SampleCount(kBarSeconds); }

MusicSequencer::MusicSequencer()
    : track_(2 * BarSamples() + kTrackTail, 0.0f), layer_(2 * BarSamples() + kLayerTail, 0.0f) {
  Restart(Score::Menu);
}

void MusicSequencer::Restart(Score score) {
  score_ = score;
  std::fill(track_.begin(), track_.end(), 0.0f);
  std::fill(layer_.begin(), layer_.end(), 0.0f);
  played_ = 0;
  nextBar_ = 0;
  noiseSeed_ = 0x4A75u;
  MakeBar(0);
}

void MusicSequencer::MakeBar(uint64_t start) {
  Noise noise(noiseSeed_);
  noiseSeed_ = noiseSeed_ * 1664525u + 1013904223u;
  // Each ring is written round from where the bar falls in it; the notes
  // wrap past its end.
  const size_t bar = BarSamples();
  auto clear = [&](std::vector<float>& ring, size_t tail) {
    // What lies past the last bar's tail: that bar has played out.
    for (uint64_t i = start + tail; i < start + bar + tail; ++i) ring[i % ring.size()] = 0.0f;
  };
  clear(track_, kTrackTail);
  clear(layer_, kLayerTail);
  const double trackAt = static_cast<double>(start % track_.size()) / kRate;
  const double layerAt = static_cast<double>(start % layer_.size()) / kRate;
  if (score_ == Score::Play) {
    PlayBar(nextBar_, trackAt, layerAt, track_, layer_, noise);
  } else {
    MenuBar(nextBar_, trackAt, track_, noise);
  }
  nextBar_ = (nextBar_ + 1) % (score_ == Score::Play ? kPlayBars : kMenuBars);
}

void MusicSequencer::Next(float& track, float& layer) {
  const size_t bar = BarSamples();
  // Into a new bar: the next one is made.
  if (played_ % bar == 0) MakeBar(played_ + bar);
  // A one-pole high-pass at about 7 Hz for each: no offset reaches the speakers.
  auto block = [&](int k, float v) {
    const double y = v - dcIn_[k] + 0.999 * dcOut_[k];
    dcIn_[k] = v;
    dcOut_[k] = y;
    return static_cast<float>(y);
  };
  track = block(0, (score_ == Score::Play ? kPlayGain : kMenuGain) * track_[played_ % track_.size()]);
  layer = block(1, kLayerGain * layer_[played_ % layer_.size()]);
  ++played_;
}

}  // namespace contrail::content
