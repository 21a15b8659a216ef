// SPDX-License-Identifier: MIT
#pragma once
/// A particle effect: emits particles in bursts and at a rate over a cycle of
/// `duration` seconds, moves them in world space and keeps them in a list the
/// renderer reads.

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

class Random;

/// Particles live in world space: moving the emitter does not drag the ones
/// already out. Emission draws from the runtime's presentation generator, so
/// a seeded run repeats exactly and no effect moves the game's own draws. Deactivating the object stops the
/// system and removes its particles.
class ParticleSystem : public Behaviour {
 public:
  /// Only drawn: a scene that shows nothing never ticks it, and without
  /// pictures it emits nothing (nothing in the game reads its particles).
  static constexpr bool kPresentationOnly = true;

  struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Vec4 color{1.0f};
    float size = 1.0f;
    float birthSize = 1.0f;  // size at birth; `size` follows endSizeScale from it
    float age = 0.0f;
    float lifetime = 1.0f;
  };

  /// Length of one emission cycle, seconds (an effect's time out of its pool).
  float duration = 5.0f;
  /// Starts a new cycle (with its burst) when one ends; otherwise emission stops.
  bool loop = true;
  /// Seconds each particle lives.
  float startLifetime = 5.0f;
  /// World units per second, away from the emitter.
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  /// Colour at birth and at death, blended linearly over each particle's life.
  Vec4 startColor{1.0f};
  Vec4 endColor{1.0f};
  /// World-space acceleration, units per second squared.
  Vec3 gravity{0.0f};
  /// Particles emitted at once at the start of every cycle.
  int burstCount = 0;
  /// Particles per second through the cycle.
  float emissionRate = 10.0f;
  /// Half-angle in degrees of the cone of directions around the object's up;
  /// 180 sends particles every way.
  float coneAngle = 180.0f;
  /// Particles alive at once; emission beyond it is dropped. Reserved up front.
  int maxParticles = 1000;
  /// Plays whenever the object becomes active.
  bool playOnAwake = true;

  // How it looks (nothing here changes when or how long an effect plays).
  enum class Blend : uint8_t {
    /// Blended over the scene and lit by the sun (smoke, debris).
    Alpha,
    /// Added to the scene, unlit (flashes, fire, sparks).
    Additive,
  };
  Blend blend = Blend::Alpha;
  /// Shaded as a soft ball in the sunlight; otherwise its own colour (fire). Alpha blending only.
  bool lit = true;
  /// Size at death as a multiple of the size at birth (smoke grows, sparks shrink).
  float endSizeScale = 1.0f;
  /// Share of its speed a particle loses per second (0: none).
  float drag = 0.0f;
  /// Each particle's speed and size vary by up to this share either way (0 … 1).
  float speedSpread = 0.0f;
  float sizeSpread = 0.0f;

  /// Starts emitting, from where the cycle stands (from 0 after Stop or a
  /// restart), with the systems on child objects when `withChildren`.
  void Play(bool withChildren = true);
  /// Stops emitting and rewinds the cycle; particles already out live on.
  void Stop(bool withChildren = true);
  /// Removes every particle.
  void Clear(bool withChildren = true);
  /// Advances by `t` seconds at once and leaves the system paused there; with
  /// `restart`, first removes every particle and rewinds to the cycle start.
  /// Simulate(0, true, true) rewinds an effect (and its children) for reuse.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  /// Emits `count` particles now, whether playing or not.
  void Emit(int count);

  /// True from Play until emission has ended and the last particle is gone;
  /// false at once after Stop or Simulate.
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  /// Whether any particle is alive.
  bool IsAlive() const { return !particles_.empty(); }
  /// Seconds into the current cycle.
  float Time() const { return time_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }

  ENGINE_COMPONENT(ParticleSystem)

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  enum class State : uint8_t { Stopped, Playing, Paused };

  template <class F>
  void ForEachSystem(bool withChildren, F&& f);
  void Rewind();
  void Advance(float dt);
  void UpdateParticles(float dt);
  void EmitNow(int count, Random& random);
  Random* EffectsRandom() const;

  State state_ = State::Stopped;
  bool emitting_ = false;
  bool burstDue_ = false;
  float time_ = 0.0f;
  float emissionDebt_ = 0.0f;
  std::vector<Particle> particles_;
};

}  // namespace engine
