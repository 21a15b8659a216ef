// SPDX-License-Identifier: MIT
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"

using engine::ParticleSystem;
using engine::Vec3;
using engine::Vec4;

namespace {

// Frame times that are exact in binary, so cycle arithmetic has no rounding.
constexpr float kTick = 0.25f;

// Gives each test a one-shot effect of five particles that live 1.5 s, longer than the 1 s cycle,
// so the end of emission and the death of the particles can be told apart. It does not start by
// itself; a test changes the settings it cares about and then calls Play or Simulate.
class ParticleSystemTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::Scene& scene = runtime.GetScene();
  engine::SceneObject& obj = scene.CreateObject("Effect");
  ParticleSystem& ps = obj.AddComponent<ParticleSystem>();

  void SetUp() override {
    // The cap on a frame's time must lie above kTick, or the 0.25 s ticks could be cut short and
    // the expected times would not hold.
    runtime.GetTime().maximumDeltaTime = 1.0f;
    ps.duration = 1.0f;
    ps.loop = false;
    ps.burstCount = 5;
    ps.emissionRate = 0.0f;
    ps.startLifetime = 1.5f;
    ps.playOnAwake = false;
  }
  void Run(float seconds) {
    // Runs whole ticks, rounding up: 0.75 s is three ticks.
    for (float t = 0; t < seconds; t += kTick) scene.Tick(kTick);
  }
};

TEST_F(ParticleSystemTest, OneShotRunsItsDurationThenEndsWhenTheLastParticleDies) {
  scene.Tick(kTick);
  ps.Play();
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 5);  // the burst shows at once
  Run(0.5f);
  EXPECT_FLOAT_EQ(ps.Time(), 0.5f);
  Run(0.75f);  // past the duration: no new cycle
  // 1.25 s have passed, but a one-shot's clock stops at its duration. The particles are 1.25 s old
  // and have 0.25 s left, so the system still counts as playing.
  EXPECT_FLOAT_EQ(ps.Time(), 1.0f);
  EXPECT_EQ(ps.ParticleCount(), 5);
  EXPECT_TRUE(ps.IsPlaying());
  Run(0.5f);  // past the particles' lifetime
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleSystemTest, LoopingBurstsEveryCycleAndEmitsAtItsRate) {
  ps.loop = true;
  ps.burstCount = 3;
  ps.emissionRate = 8.0f;
  // Outlasts the run, so the count below is everything that was emitted.
  ps.startLifetime = 100.0f;
  scene.Tick(kTick);
  ps.Play();
  Run(2.5f);
  // Bursts at 0, 1 and 2 s, and 8 a second for 2.5 s.
  EXPECT_EQ(ps.ParticleCount(), 3 * 3 + 20);
  // The clock is the place within the current cycle: 2.5 s less two whole cycles of 1 s.
  EXPECT_FLOAT_EQ(ps.Time(), 0.5f);
}

TEST_F(ParticleSystemTest, RewindWithChildrenClearsAndRestartsFromZero) {
  // Being a child of the effect's object is what makes Play and Simulate on the parent reach this
  // system.
  auto& childObj = scene.CreateObject("Sparks", &obj);
  auto& child = childObj.AddComponent<ParticleSystem>();
  child.playOnAwake = false;
  child.burstCount = 2;
  child.emissionRate = 0.0f;
  child.loop = false;
  scene.Tick(kTick);
  ps.Play();
  EXPECT_EQ(child.ParticleCount(), 2);
  Run(0.5f);
  // Zero seconds with a restart is a rewind: both systems lose their particles and stand paused at
  // 0. Even the burst at time 0 waits for the next Play.
  ps.Simulate(0.0f, true, true);
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_EQ(child.ParticleCount(), 0);
  EXPECT_FLOAT_EQ(ps.Time(), 0.0f);
  EXPECT_FALSE(ps.IsPlaying());
  Run(0.5f);  // a paused system stands still
  EXPECT_FLOAT_EQ(ps.Time(), 0.0f);
  ps.Play();
  EXPECT_EQ(ps.ParticleCount(), 5);
  EXPECT_EQ(child.ParticleCount(), 2);
  Run(0.5f);
  EXPECT_FLOAT_EQ(ps.Time(), 0.5f);
}

TEST_F(ParticleSystemTest, SimulateAdvancesAndPauses) {
  ps.emissionRate = 4.0f;
  ps.startLifetime = 10.0f;
  // Works with no Play and no tick before it. The burst gives 5, and 4 a second for 0.75 s gives 3
  // more.
  ps.Simulate(0.75f, false, true);
  EXPECT_TRUE(ps.IsPaused());
  EXPECT_FLOAT_EQ(ps.Time(), 0.75f);
  EXPECT_EQ(ps.ParticleCount(), 5 + 3);
}

TEST_F(ParticleSystemTest, PlaysOnAwakeAndDeactivationCutsParticlesOff) {
  ps.playOnAwake = true;
  scene.Tick(kTick);
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 5);
  obj.SetActive(false);
  // The particles go at once, without waiting for a tick.
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsPlaying());
  obj.SetActive(true);  // back out of a pool: a fresh run
  EXPECT_EQ(ps.ParticleCount(), 5);
  EXPECT_FLOAT_EQ(ps.Time(), 0.0f);
}

TEST_F(ParticleSystemTest, ParticlesMoveInWorldSpaceUnderGravityAndFadeTheirColour) {
  ps.burstCount = 1;
  // No speed at birth, so the velocity after one second is gravity's alone, -8 * 1, and x never
  // changes.
  ps.startSpeed = 0.0f;
  ps.startLifetime = 2.0f;
  ps.gravity = Vec3(0, -8, 0);
  ps.startColor = Vec4(1, 0, 0, 1);
  ps.endColor = Vec4(0, 0, 1, 0);
  obj.GetTransform().SetPosition(Vec3(1, 2, 3));
  scene.Tick(kTick);
  ps.Play();
  obj.GetTransform().SetPosition(Vec3(50, 50, 50));  // the emitter moves on alone
  Run(1.0f);
  ASSERT_EQ(ps.ParticleCount(), 1);
  const ParticleSystem::Particle& p = ps.Particles()[0];
  EXPECT_FLOAT_EQ(p.velocity.y, -8.0f);
  EXPECT_FLOAT_EQ(p.position.x, 1.0f);
  // Only a bound, since the exact drop depends on how each tick adds up velocity and position.
  EXPECT_LT(p.position.y, 2.0f);
  EXPECT_FLOAT_EQ(p.age, 1.0f);
  // Half of the 2 s life is over, so red has gone half way from 1 to 0, and so has alpha.
  EXPECT_NEAR(p.color.x, 0.5f, 1e-6f);
  EXPECT_NEAR(p.color.w, 0.5f, 1e-6f);
}

// Smoke swells and slows: size follows the life from birth to endSizeScale,
// and drag takes its share of the speed each second.
TEST_F(ParticleSystemTest, SizeFollowsItsLifeAndDragSlowsIt) {
  ps.burstCount = 1;
  ps.startSpeed = 4.0f;
  ps.startSize = 2.0f;
  ps.startLifetime = 2.0f;
  ps.endSizeScale = 3.0f;
  ps.drag = 1.0f;
  scene.Tick(kTick);
  ps.Play();
  Run(1.0f);
  ASSERT_EQ(ps.ParticleCount(), 1);
  const ParticleSystem::Particle& p = ps.Particles()[0];
  EXPECT_NEAR(p.size, 4.0f, 1e-5f);  // half its life: half way from 2 to 6
  // Each 0.25 s tick takes 1.0 * 0.25 of the speed and leaves 0.75 of it; after four ticks 4
  // becomes about 1.27. The result depends on the tick length, so changing kTick changes this
  // number.
  EXPECT_NEAR(glm::length(p.velocity), 4.0f * std::pow(0.75f, 4.0f), 1e-4f);
}

TEST_F(ParticleSystemTest, SpreadVariesSpeedAndSizeWithinItsShare) {
  ps.burstCount = 40;
  ps.maxParticles = 40;
  ps.startSpeed = 10.0f;
  ps.startSize = 1.0f;
  ps.speedSpread = 0.5f;
  ps.sizeSpread = 0.25f;
  // No tick follows, so the particles still have the speed and size they were born with: 10 give
  // or take half, and 1 give or take a quarter.
  ps.Play();
  float lo = 1e9f, hi = 0.0f;
  for (const auto& p : ps.Particles()) {
    const float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 5.0f - 1e-4f);
    EXPECT_LE(speed, 15.0f + 1e-4f);
    EXPECT_GE(p.size, 0.75f - 1e-5f);
    EXPECT_LE(p.size, 1.25f + 1e-5f);
    lo = std::min(lo, speed);
    hi = std::max(hi, speed);
  }
  EXPECT_GT(hi - lo, 2.0f);  // they do differ
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanItsMaximum) {
  ps.maxParticles = 4;
  ps.burstCount = 10;
  ps.Play();
  EXPECT_EQ(ps.ParticleCount(), 4);
  EXPECT_LE(ps.Particles().capacity(), 4u);  // reserved up front, nothing more
}

TEST(ParticleSystemDeterminism, SameSeedSameParticles) {
  // Each run has a runtime of its own, so nothing carries over but the seed. The particles are
  // returned as a copy because the runtime ends with the lambda.
  auto run = [] {
    engine::Runtime::Options options;
    options.seed = 42;
    options.consoleLog = false;
    engine::Runtime runtime(options);
    auto& ps = runtime.GetScene().CreateObject("Effect").AddComponent<ParticleSystem>();
    ps.burstCount = 20;
    ps.Simulate(0.5f, true, true);
    return ps.Particles();
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position) << i;
}

// The game's draws (where a missile spawns, which coin comes next) must not
// depend on how many particles an explosion happened to emit.
TEST_F(ParticleSystemTest, EmittingLeavesTheGamesSharedGeneratorUntouched) {
  // A second generator with the same seed serves as reference: a single draw by the particles from
  // the shared one would put the two sequences out of step.
  engine::Random untouched(runtime.GetOptions().seed);
  ps.burstCount = 60;
  ps.emissionRate = 30.0f;
  scene.Tick(kTick);
  ps.Play();
  Run(1.0f);
  // More than the burst alone, which proves that emission by rate ran too before the generators
  // are compared.
  ASSERT_GT(ps.ParticleCount(), 60);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(runtime.GetRandom().NextU32(), untouched.NextU32()) << i;
}

TEST_F(ParticleSystemTest, ZeroDurationLoopDoesNotHang) {
  // A cycle of no length never uses up any time, so a loop that steps from cycle to cycle would
  // not end. What is expected is one burst and nothing from the rate.
  ps.duration = 0.0f;
  ps.loop = true;
  ps.emissionRate = 100.0f;
  scene.Tick(kTick);
  ps.Play();
  Run(0.5f);
  EXPECT_EQ(ps.ParticleCount(), 5);
}

}  // namespace
