// SPDX-License-Identifier: MIT
#include "world/visual_effects_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/particle_system.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "support/fresh_runtime.h"
#include "test_pools.h"

namespace contrail {
namespace {

using engine::SceneObject;
using engine::Vec3;
using T = GameplayObjectType;

// Checks that a VisualEffectsController shows a pooled effect at its target's position and gives
// it back once the effect's duration has passed. The fixture registers two effect kinds with
// TestPools, makes that the controller's source and ticks once. Tests then call Explode, move time
// on with Advance and watch whether the objects are still active. Each pool starts with two
// clones, which decides when a particular object comes round again.
class VisualEffectsControllerTest : public ::testing::Test {
 protected:
  VisualEffectsControllerTest() {
    AddEffect(T::ExplosionEffect, 1.0f);
    AddEffect(T::CoinPickupEffect, 0.5f);
    effects.SetSpawnableSource(&pools);
    // A tick of zero length lets start hooks run before the first Explode without using up any
    // time.
    scene.Tick(0.0f);
  }

  void AddEffect(T type, float duration) {
    // The template has to be complete before its kind is first asked for, because the pool clones
    // it at that moment and later changes would not reach the clones.
    auto& particles = pools.AddKind(type).AddComponent<engine::ParticleSystem>();
    particles.duration = duration;
    particles.loop = false;
    particles.burstCount = 10;
  }

  SceneObject& Target(Vec3 at) {
    SceneObject& o = scene.CreateObject("target");
    o.GetTransform().SetPosition(at);
    return o;
  }

  /// Runs frames of 0.1 s until `seconds` have passed.
  void Advance(float seconds) {
    // Repeated additions of 0.1 can end just under the target, and the small margin keeps that
    // from adding a frame. Advance(0.3f) ticks three times.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) scene.Tick(0.1f);
  }

  // Needs at least one object of the kind to be out, as back() on an empty list is undefined.
  SceneObject* LastHandedOut(T type) { return pools.PoolOf(type).spawnedObjects.back(); }

  test::FreshRuntime rt{1};
  engine::Scene& scene = rt.GetScene();
  testing::TestPools pools{scene};
  VisualEffectsController& effects =
      scene.CreateObject("controllers").AddComponent<VisualEffectsController>();
};

TEST_F(VisualEffectsControllerTest, TwoEffectsAtOnceEachGoBackAfterTheirOwnDuration) {
  SceneObject& missile = Target(Vec3(10, 2, 30));
  SceneObject& coin = Target(Vec3(-4, 0, 8));
  effects.Explode(T::ExplosionEffect, &missile);
  effects.Explode(T::CoinPickupEffect, &coin);
  SceneObject* explosion = LastHandedOut(T::ExplosionEffect);
  SceneObject* pickup = LastHandedOut(T::CoinPickupEffect);
  ASSERT_NE(explosion, pickup);
  EXPECT_EQ(explosion->GetTransform().Position(), Vec3(10, 2, 30));
  EXPECT_EQ(pickup->GetTransform().Position(), Vec3(-4, 0, 8));
  EXPECT_EQ(effects.PendingCount(), 2u);

  // The effect stays where it was shown; it does not follow its target.
  missile.GetTransform().SetPosition(Vec3(100, 0, 0));
  Advance(0.3f);
  EXPECT_EQ(explosion->GetTransform().Position(), Vec3(10, 2, 30));

  Advance(0.3f);  // 0.6 s
  EXPECT_FALSE(pickup->ActiveSelf());
  EXPECT_TRUE(explosion->ActiveSelf());
  Advance(0.5f);  // 1.1 s
  EXPECT_FALSE(explosion->ActiveSelf());
  // The counter rises only for objects that were still out, so 2 means both effects went back
  // through the source.
  EXPECT_EQ(pools.freed, 2);
  EXPECT_EQ(effects.PendingCount(), 0u);
}

TEST_F(VisualEffectsControllerTest, TwoExplosionsOfOneKindGetTheirOwnObjects) {
  SceneObject& a = Target(Vec3(1, 0, 0));
  SceneObject& b = Target(Vec3(2, 0, 0));
  effects.Explode(T::ExplosionEffect, &a);
  Advance(0.5f);
  effects.Explode(T::ExplosionEffect, &b);
  // A reference to the pool's live list, which shrinks as effects return, so both pointers are
  // saved before time moves on.
  auto& out = pools.PoolOf(T::ExplosionEffect).spawnedObjects;
  ASSERT_EQ(out.size(), 2u);
  SceneObject* first = out[0];
  SceneObject* second = out[1];
  Advance(0.6f);  // the first is 1.1 s old, the second 0.6 s
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_TRUE(second->ActiveSelf());
  Advance(0.5f);
  EXPECT_FALSE(second->ActiveSelf());
}

TEST_F(VisualEffectsControllerTest, AReusedEffectReplaysFromTheStart) {
  SceneObject& target = Target(Vec3(0, 0, 0));
  effects.Explode(T::ExplosionEffect, &target);
  SceneObject* effect = LastHandedOut(T::ExplosionEffect);
  auto* particles = effect->GetComponent<engine::ParticleSystem>();
  EXPECT_TRUE(particles->IsPlaying());
  EXPECT_EQ(particles->Time(), 0.0f);
  Advance(1.1f);
  ASSERT_FALSE(effect->ActiveSelf());

  effects.Explode(T::ExplosionEffect, &target);  // the other clone made in advance
  effects.Explode(T::ExplosionEffect, &target);
  // A freed object queues behind the clone that was never used, so it takes two explosions to get
  // the first one back.
  EXPECT_EQ(LastHandedOut(T::ExplosionEffect), effect);
  EXPECT_TRUE(particles->IsPlaying());
  EXPECT_EQ(particles->Time(), 0.0f);
}

TEST_F(VisualEffectsControllerTest, AnEarlierReturnDoesNotCutTheNextUseShort) {
  SceneObject& target = Target(Vec3(0, 0, 0));
  effects.Explode(T::ExplosionEffect, &target);
  SceneObject* effect = LastHandedOut(T::ExplosionEffect);
  Advance(0.5f);
  // Taken back by another path (every pooled object returned at a game's end),
  // then handed out again for a new explosion.
  pools.FreeSpawnable(effect);
  effects.Explode(T::ExplosionEffect, &target);  // the other free clone
  effects.Explode(T::ExplosionEffect, &target);  // this one again
  ASSERT_EQ(LastHandedOut(T::ExplosionEffect), effect);

  // The first use would have ended at 1.0 s and the second, begun at 0.5 s, ends at 1.5 s. The
  // clock now reads 1.2 s, so a return left over from the first use would already have switched
  // the effect off. The next step reaches 1.6 s.
  Advance(0.7f);  // past the first use's end
  EXPECT_TRUE(effect->ActiveSelf());
  Advance(0.4f);  // past the second use's end
  EXPECT_FALSE(effect->ActiveSelf());
}

}  // namespace
}  // namespace contrail
