// SPDX-License-Identifier: MIT
#pragma once
/// The game's sound clips, synthesised at start: explosion, coin, engine loop,
/// start whoosh, music loop, the interface click, the "denied" sound, the hiss of a missile close by and the
/// cues of play (a missile's warning, a near miss, missiles destroying each
/// other, the game's end and a new best).

#include <span>
#include <string>
#include <vector>

#include "engine/audio_clip.h"

namespace contrail::content {

/// Clips are made at the rate the sound device plays, so none is resampled.
inline constexpr int kClipSampleRate = engine::kAudioSampleRate;

/// Every name MakeClip knows: "explosion", "coin", "engine", "start", "music",
/// "click", "denied", "hiss", "warning", "near_miss", "reward", "game_over",
/// "new_best".
const std::vector<std::string>& KnownClipNames();

/// The named clip, mono at kClipSampleRate, samples within -1 … 1 and a mean
/// of zero; the same samples on every run. "engine", "music" and "hiss" are
/// loops whose end runs on into their start without a click. "explosion" and "coin"
/// carry other takes (AudioClip::variants) and a small pitch variation for a
/// player's device to choose from. Each clip's loudness is set in its recipe
/// (see ClipLoudnessTarget), so the clips mix at the levels the game means:
/// music under the engine's and the effects'. A clip is made once and then
/// shared. An unknown name throws std::invalid_argument naming it and the
/// known ones.
engine::AudioClipPtr MakeClip(const std::string& name);

/// The named clip as MakeClip makes it but without its samples (or takes):
/// the same name, rate and length, for a run that plays no sound. Throws as
/// MakeClip.
engine::AudioClipPtr MakeSilentClip(const std::string& name);

/// What a listener hears of a clip played at full volume on both speakers.
struct ClipLevels {
  /// Largest sample magnitude.
  float peak = 0.0f;
  /// Mean of the samples (a DC offset).
  double mean = 0.0;
  /// Integrated loudness in LUFS: K-weighted mean square over 400 ms blocks
  /// (a new block every 100 ms), gated at -70 LUFS and then 10 LU below the
  /// first gated mean. A loop is measured round its seam.
  double loudness = -200.0;
  /// The loudest 400 ms block in LUFS: how loud a short sound is heard.
  double loudestMoment = -200.0;
};

/// Measures mono samples at `sampleRate`, heard on two speakers alike (3 dB
/// above one). `loop` measures the blocks that run across the end into the
/// start; otherwise the clip is followed by silence. Silence measures -200.
ClipLevels MeasureClip(std::span<const float> samples, int sampleRate, bool loop);

/// The loudness MakeClip sets a clip to, in LUFS (its loudest moment for the
/// one-shots, its integrated loudness for the loops), and whether it is a loop.
struct ClipLoudnessTarget {
  double lufs;
  bool loop;
};
ClipLoudnessTarget ClipLoudnessTargetFor(const std::string& name);

}  // namespace contrail::content
