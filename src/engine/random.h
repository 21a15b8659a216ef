// SPDX-License-Identifier: MIT
#pragma once
/// The shared pseudo-random generator: our own (xoshiro128**), seeded, so the
/// same seed gives the same sequence with every compiler and standard library.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  /// A float in 0 … 1, both ends possible.
  float Value();
  /// A float in min … max, both ends possible.
  float Range(float min, float max);
  /// An integer in min … max - 1; min when max ≤ min.
  int Range(int min, int max);
  /// The generator's position, folded into one number (state hashes).
  uint64_t StateDigest() const {
    return (static_cast<uint64_t>(s_[0]) << 32 | s_[1]) ^ (static_cast<uint64_t>(s_[2]) << 32 | s_[3]) * 31;
  }

 private:
  uint32_t s_[4];
};

}  // namespace engine
