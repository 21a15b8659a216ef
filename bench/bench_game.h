// SPDX-License-Identifier: MIT
#pragma once
/// A headless game with the built-in pilot playing, as the benchmarks drive
/// it: the default scene or a scaled copy of it, a fresh data folder, and the
/// load in play (alive missiles, field objects) read straight from the scene.

#include <cstdint>
#include <memory>
#include <string>

#include "app/command_line.h"

namespace contrail::app {
class GameSession;
class Autopilot;
}  // namespace contrail::app

namespace contrail::bench {

/// A load made from the default scene: the missile cap with the spawn interval
/// shrunk by the same factor (or a larger cap is never reached: one missile
/// every few seconds never gets near 100), and the field's counts and refill
/// rates multiplied together.
struct Variant {
  const char* name;
  int maxEnemyCount;  // 0 keeps the scene's own
  int fieldScale;     // field counts ×, seconds between placements ÷
};

inline constexpr Variant kDefault{"default", 0, 1};
inline constexpr Variant kM100{"m100", 100, 10};
inline constexpr Variant kM1000{"m1000", 1000, 10};
inline constexpr Variant kVariants[] = {kDefault, kM100, kM1000};

/// The scene file for `variant`: the bundled one for the default load, else a
/// modified copy written once per process into a temporary folder. Throws
/// std::runtime_error naming the missing field when the scene lacks one.
std::string ScenePathFor(const Variant& variant);

struct Load {
  int aliveMissiles = 0;
  int fieldObjects = 0;
};

/// Running averages of the load, sampled once per frame.
struct LoadStats {
  double missileSum = 0;
  double fieldSum = 0;
  int maxMissiles = 0;
  int maxField = 0;
  long samples = 0;
  void Add(const Load& l);
  double AvgMissiles() const { return samples ? missileSum / samples : 0; }
  double AvgField() const { return samples ? fieldSum / samples : 0; }
};

class BenchGame {
 public:
  /// `server`: the online services' address, with "Online scores" on from
  /// the start (empty: the game without them, as shipped).
  explicit BenchGame(const Variant& variant, uint64_t seed = 1, const std::string& server = {});
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  /// One frame of 1/60 s: the pilot decides, then the whole game loop runs.
  void Frame();
  /// Plays `seconds` of game time (so missiles and the field fill up).
  void Play(double seconds);
  Load CurrentLoad() const;
  /// Games the pilot has finished so far.
  int GamesFinished() const;
  double GameTime() const;
  app::GameSession& Session() { return *session_; }

 private:
  std::string dataDir_;
  app::CommandLine commandLine_;
  std::unique_ptr<app::GameSession> session_;
  std::unique_ptr<app::Autopilot> pilot_;
};

}  // namespace contrail::bench
