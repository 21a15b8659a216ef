// SPDX-License-Identifier: MIT
#pragma once
/// A stand-in for the game's replays in the server's tests: a text file of
/// "key value" lines whose "simulation" is a sum anyone can work out, so a
/// test can make honest, tampered, slow, hanging and oversize replays.
///   FAKE-REPLAY
///   seed 123            the seed it was played from
///   version V           the game version (FakeVerifier::kVersion verifies)
///   frames 3600         the game's length; past kMaxFrames it is too long
///   inputs LRLLC        the player's inputs: each C is a coin, the score is frames / 60
///   score 60            the recorded result
///   coins 1
///   sleep_ms 200        (optional) the verification takes this long
///   spin 1              (optional) it never ends, until its CPU budget runs out
///   expands N           (optional) its contents would expand to N bytes

#include <cstdint>
#include <string>

#include "server/verifier.h"

namespace contrail::test {

struct FakeReplay {
  std::uint64_t seed = 1;
  std::string version = "test-1";
  int frames = 3600;
  std::string inputs = "LRCLC";
  int score = -1;  // -1: the honest result
  int coins = -1;
  int sleepMs = 0;
  bool spin = false;
  std::int64_t expands = 0;
  std::string Bytes() const;
};

class FakeVerifier : public server::Verifier {
 public:
  static constexpr const char* kVersion = "test-1";
  static constexpr int kMaxFrames = 60 * 60 * 60;
  std::string Version() const override { return kVersion; }
  server::ReplayRead ReadHeader(std::string_view bytes, server::ReplayHeader& header,
                                std::string& problem) const override;
  server::Verdict Verify(std::string_view bytes, double cpuSeconds) override;
  bool ThreadSafe() const override { return true; }
};

}  // namespace contrail::test
