// SPDX-License-Identifier: MIT
#pragma once
/// What the game's sound should do beyond the clips the game plays itself,
/// read from the game the way the HUD reads it: which track plays (the
/// menu's, the play track, or none while the game is held), how much danger
/// the music's intensity layer shows, how hard the plane turns (the engine's
/// pitch and brightness follow it), and the cues of the tick just run: a
/// missile coming within reach, a near miss, missiles destroying each other,
/// the game's end and a new best. It only reads: nothing of the game and
/// nothing traced changes, and each front end plays the result its own way.

#include <array>
#include <cstddef>
#include <limits>

#include "content/ui_presenters.h"
#include "engine/math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace contrail::content {

struct GameScene;

enum class MusicScene { Menu, Play, Held };

enum class SoundCue { Warning, NearMiss, Reward, GameOver, NewBest };
inline constexpr size_t kSoundCueCount = 5;
/// The clip each cue plays (content/procedural_sounds.h).
const char* SoundCueClip(SoundCue cue);

struct SoundDirection {
  MusicScene music = MusicScene::Menu;
  /// 0 … 1: the intensity layer's share, eased (up in about 0.4 s, down in 2 s).
  float danger = 0.0f;
  /// 0 … 1: how hard the plane is turning, either way.
  float steer = 0.0f;
  /// The nearest missile in play, in world units (infinite when none).
  float nearest = std::numeric_limits<float>::infinity();
  /// The cues of the tick just run.
  std::array<bool, kSoundCueCount> cues{};
  bool Cue(SoundCue c) const { return cues[static_cast<size_t>(c)]; }
};

class SoundDirector {
 public:
  /// A missile this near warns, once, when it comes within it.
  static constexpr float kWarningReach = 14.0f;
  /// ... and warns again only once it has gone beyond this.
  static constexpr float kWarningRearm = 20.0f;
  /// A missile that comes this near and goes away again without a hit is a near miss.
  static constexpr float kNearMiss = 3.5f;
  /// Danger is full with a missile this near, and none beyond kDangerFrom.
  static constexpr float kDangerFull = 6.0f;
  static constexpr float kDangerFrom = 28.0f;
  /// The plane's bank, in degrees, that is a turn at full steer.
  static constexpr float kFullBank = 30.0f;
  /// The game-over sting waits for the explosion, as the popup does.
  static constexpr double kGameOverDelay = 0.6;

  explicit SoundDirector(const GameScene& scene);
  ~SoundDirector();
  SoundDirector(const SoundDirector&) = delete;
  SoundDirector& operator=(const SoundDirector&) = delete;

  /// Once a tick, after it has run.
  const SoundDirection& Update(engine::Runtime& rt);
  const SoundDirection& Direction() const { return direction_; }

 private:
  void OnDied(engine::SceneObject* obj);
  void Raise(SoundCue cue) { direction_.cues[static_cast<size_t>(cue)] = true; }
  void FollowMissiles(float tickSeconds);
  const GameOverSummary::Panel* OpenSummary() const;

  /// What is known of each missile in play (a fixed table: no allocation while playing).
  struct Missile {
    const engine::SceneObject* object = nullptr;
    float closest = std::numeric_limits<float>::infinity();
    bool warned = false;
    bool passed = false;
    bool seen = false;
  };
  static constexpr size_t kTracked = 48;

  const GameScene& scene_;
  SoundDirection direction_;
  std::array<Missile, kTracked> missiles_{};
  /// Missiles that died in the tick just run, and where.
  std::array<engine::Vec3, 8> died_{};
  size_t diedCount_ = 0;
  bool planeDied_ = false;
  double gameOverAt_ = -1.0;
  const GameOverSummary::Panel* summary_ = nullptr;
  double time_ = 0.0;
};

}  // namespace contrail::content
