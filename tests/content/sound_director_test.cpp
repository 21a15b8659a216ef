// SPDX-License-Identifier: MIT
#include "content/sound_director.h"

#include <gtest/gtest.h>

#include <vector>

#include "content/game_scene.h"
#include "core/character_event.h"
#include "core/game_events_system.h"
#include "game/game_scene.h"

namespace contrail::content {
namespace {

/// A game in play with missiles the test places by hand, and the director listening.
class SoundDirectorTest : public test::GameScene {
 protected:
  // The director is made last, once the scene it is given holds the running game's mode, plane and
  // spawner.
  void SetUp() override {
    Build(2);
    Frame();
    Play();
    Frame();
    scene.gameMode = gameMode;
    scene.plane = plane;
    scene.spawner = spawner;
    director = std::make_unique<SoundDirector>(scene);
  }
  // Enters the object straight into the spawner's list, so the test and not the spawner decides
  // where it stands. The x is a world position, not a distance from the plane; a test that needs a
  // distance sets the position again.
  engine::SceneObject& Missile(float x) {
    engine::SceneObject& m = Make("Missile");
    m.GetTransform().SetPosition({x, 0.0f, 0.0f});
    spawner->spawnedObjects.push_back(&m);
    return m;
  }
  /// One tick of the director, and the cues it gave.
  const SoundDirection& Tick() {
    // The game's frame runs first, so the director judges positions as that frame leaves them.
    Frame();
    return director->Update(Runtime());
  }
  // Adds each tick's yes or no as one or nought. The danger test drops the sum and calls this just
  // to let ticks pass.
  int Count(SoundCue cue, int ticks = 1) {
    int n = 0;
    for (int i = 0; i < ticks; ++i) n += Tick().Cue(cue);
    return n;
  }
  // Raises the event alone: the object is neither damaged nor switched off here, so one missile
  // can be reported dead several times.
  static void Died(engine::SceneObject& o) {
    GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Raise(CharacterEvent::CharacterDied,
                                                                             &o);
  }

  content::GameScene scene;
  std::unique_ptr<SoundDirector> director;
};

TEST_F(SoundDirectorTest, AMissileWarnsAsItComesWithinReachAndAgainOnlyOnceItHasGoneFarAway) {
  struct Case {
    const char* path;
    std::vector<float> distances;  // one a tick
    int warnings;
    int nearMisses;
  };
  // In the third row 13.9 warns and stepping out to 14.1 does not arm the warning again, while 25
  // in the second row does. A closest approach of 2.5 is a near miss; one of 4 is not.
  const Case cases[] = {
      {"closes in and stays", {30, 20, 13, 10, 8, 10, 13}, 1, 0},
      {"closes in, leaves, comes back", {30, 13, 18, 25, 13}, 2, 0},
      {"hangs about the edge of reach", {15, 13.9f, 14.1f, 13.9f, 15}, 1, 0},
      {"skims past and away", {10, 5, 3, 2.5f, 3.2f, 4.5f, 8}, 1, 1},
      {"passes wide", {10, 5, 4, 5, 10}, 1, 0},
  };
  for (const Case& c : cases) {
    engine::SceneObject& m = Missile(c.distances[0]);
    int warnings = 0, misses = 0;
    for (float d : c.distances) {
      m.GetTransform().SetPosition(plane->GetTransform().Position() + engine::Vec3(d, 0.0f, 0.0f));
      const SoundDirection& heard = Tick();
      warnings += heard.Cue(SoundCue::Warning);
      misses += heard.Cue(SoundCue::NearMiss);
    }
    EXPECT_EQ(warnings, c.warnings) << c.path;
    EXPECT_EQ(misses, c.nearMisses) << c.path;
    // Gone: forgotten, so the next missile starts afresh.
    m.SetActive(false);
    // Must run before the list is cleared, so that the director meets the missile switched off
    // while it is still listed.
    Tick();
    spawner->spawnedObjects.clear();
  }
}

TEST_F(SoundDirectorTest, DangerRisesWithTheNearestMissileAndFallsWhenItGoes) {
  engine::SceneObject& m = Missile(SoundDirector::kDangerFull);
  m.GetTransform().SetPosition(plane->GetTransform().Position() +
                               engine::Vec3(SoundDirector::kDangerFull, 0, 0));
  Count(SoundCue::Warning, 60);
  EXPECT_GT(director->Direction().danger, 0.9f);
  EXPECT_NEAR(director->Direction().nearest, SoundDirector::kDangerFull, 0.01f);
  m.SetActive(false);
  Count(SoundCue::Warning, 30);
  const float falling = director->Direction().danger;
  EXPECT_LT(falling, 0.9f);
  EXPECT_GT(falling, 0.3f) << "eased down, not dropped";
  Count(SoundCue::Warning, 600);
  EXPECT_LT(director->Direction().danger, 0.01f);
}

TEST_F(SoundDirectorTest, MissilesThatDieSideBySideAreARewardOthersAreNot) {
  // The first two stand 1 apart and earn the reward; the first and the third stand 20 apart and do
  // not. Deaths to be weighed together are raised before the same Update.
  engine::SceneObject& a = Missile(40.0f);
  engine::SceneObject& b = Missile(41.0f);
  engine::SceneObject& far = Missile(60.0f);
  Died(a);
  EXPECT_FALSE(director->Update(Runtime()).Cue(SoundCue::Reward)) << "one alone (into a cloud)";
  Died(a);
  Died(far);
  EXPECT_FALSE(director->Update(Runtime()).Cue(SoundCue::Reward)) << "two far apart";
  Died(a);
  Died(b);
  EXPECT_TRUE(director->Update(Runtime()).Cue(SoundCue::Reward)) << "two that hit each other";
}

TEST_F(SoundDirectorTest, TheGameOverStingWaitsForTheExplosionAndTheMusicLeavesPlay) {
  EXPECT_EQ(Tick().music, MusicScene::Play);
  planeCharacter->DealDamage(2);  // the plane's death ends the game
  int stings = 0, ticksToSting = 0;
  // The tick that gives the sting is counted too, so a sting on the fifth tick leaves five.
  // Without one the loop stops after 60 ticks, a second.
  for (int i = 0; i < 60 && !stings; ++i, ++ticksToSting) stings += Tick().Cue(SoundCue::GameOver);
  EXPECT_EQ(stings, 1);
  EXPECT_NEAR(ticksToSting / 60.0, SoundDirector::kGameOverDelay, 0.05);
  EXPECT_EQ(director->Direction().music, MusicScene::Menu);
  EXPECT_EQ(Count(SoundCue::GameOver, 120), 0) << "once";
}

}  // namespace
}  // namespace contrail::content
