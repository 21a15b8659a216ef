// SPDX-License-Identifier: MIT
#include "desktop/music_bus.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

constexpr float kSilent = 1e-4f;

float Rate(double seconds, int rate) { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate))); }

}  // namespace

void MusicBus::SetTracks(engine::AudioClipPtr menu, engine::AudioClipPtr play, engine::AudioClipPtr layer,
                         int rate) {
  menu_.clip = std::move(menu);
  play_.clip = std::move(play);
  layer_.clip = std::move(layer);
  if (layer_.clip && play_.clip && layer_.clip->samples.size() != play_.clip->samples.size())
    layer_.clip.reset();
  cross_ = Rate(kCrossSeconds, rate);
  layerRate_ = Rate(kLayerSeconds, rate);
  // The launch: the menu's track comes in from its top.
  menu_.target = 1.0f;
}

void MusicBus::Set(contrail::content::MusicScene scene, float danger, bool snap) {
  using contrail::content::MusicScene;
  if (scene == MusicScene::Held) return;  // the music's source fades; the tracks keep their places
  const bool play = scene == MusicScene::Play;
  // A track that comes back after falling silent starts from its top.
  if (play && play_.gain < kSilent && layer_.gain < kSilent) playAt_ = 0;
  if (!play && menu_.gain < kSilent) menuAt_ = 0;
  menu_.target = play ? 0.0f : 1.0f;
  play_.target = play ? 1.0f : 0.0f;
  layer_.target = play ? std::clamp(danger, 0.0f, 1.0f) : 0.0f;
  if (snap) {
    menu_.gain = menu_.target;
    play_.gain = play_.target;
    layer_.gain = layer_.target;
  }
}

float MusicBus::Sample(const Track& t, size_t position) {
  const auto& s = t.clip->samples;
  return engine::FromAudioSample(s[position % s.size()]);
}

float MusicBus::Next() {
  float out = 0.0f;
  if (menu_.clip && !menu_.clip->samples.empty()) {
    menu_.gain += (menu_.target - menu_.gain) * cross_;
    if (menu_.gain >= kSilent || menu_.target > 0.0f) {
      out += menu_.gain * Sample(menu_, menuAt_);
      menuAt_ = (menuAt_ + 1) % menu_.clip->samples.size();
    }
  }
  if (play_.clip && !play_.clip->samples.empty()) {
    play_.gain += (play_.target - play_.gain) * cross_;
    layer_.gain += (layer_.target - layer_.gain) * layerRate_;
    if (play_.gain >= kSilent || play_.target > 0.0f) {
      out += play_.gain * Sample(play_, playAt_);
      if (layer_.clip) out += layer_.gain * play_.gain * Sample(layer_, playAt_);
      playAt_ = (playAt_ + 1) % play_.clip->samples.size();
    }
  }
  return out;
}

}  // namespace desktop
