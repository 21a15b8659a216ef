#pragma once
/// The game's sound clips, synthesised at start: explosion, coin, engine loop,
/// start whoosh, music loop and the interface click.

#include <string>
#include <vector>

#include "engine/audio_clip.h"

namespace contrail::content {

inline constexpr int kClipSampleRate = 22050;

/// Every name MakeClip knows: "explosion", "coin", "engine", "start", "music", "click".
const std::vector<std::string>& KnownClipNames();

/// The named clip, mono at kClipSampleRate, samples within -1 … 1; the same
/// samples on every run. "engine" and "music" are loops whose end runs on into
/// their start without a click. A clip is made once and then shared. An
/// unknown name throws std::invalid_argument naming it and the known ones.
engine::AudioClipPtr MakeClip(const std::string& name);

/// The named clip as MakeClip makes it but without its samples: the same
/// name, rate and length, for a run that plays no sound. Throws as MakeClip.
engine::AudioClipPtr MakeSilentClip(const std::string& name);

}  // namespace contrail::content
