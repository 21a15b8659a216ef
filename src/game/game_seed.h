// SPDX-License-Identifier: MIT
#pragma once
/// Each game's own seed. The first game of a run takes the run's seed; a
/// later one a seed mixed from the run's seed and the game's number, so that
/// any one game can be played again alone (docs/formats.md states the rule,
/// which tools outside the game reproduce).

#include <cstdint>

namespace contrail {

/// SplitMix64's finaliser: every input bit moves every output bit.
constexpr uint64_t MixSeed(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/// Seed of game number `n` (1 for the first) of a run started with `runSeed`.
constexpr uint64_t GameSeedFor(uint64_t runSeed, int64_t n) {
  if (n <= 1) return runSeed;
  return MixSeed(runSeed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n - 1));
}

}  // namespace contrail
