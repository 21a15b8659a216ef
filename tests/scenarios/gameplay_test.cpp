// SPDX-License-Identifier: MIT
// The game played in the real scene: the flow from the menu through play,
// game over, continue and the return to the menu; contacts in the field; the
// pointers, the field and the ground kept around the plane; the camera rig;
// both steering modes; and the tuning of the default scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "core/gameplay_object_type.h"
#include "core/pool.h"
#include "core/spawnable_object.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/preferences.h"
#include "engine/press_area.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "flight/follow_transform.h"
#include "flight/input_controller.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "live_game.h"
#include "missiles/enemy_detector.h"
#include "missiles/spawn_enemy_controller.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"
#include "ui/ui_controller.h"
#include "world/obstacles_controller.h"
#include "world/tile_controller.h"

namespace {

using contrail::Character;
using contrail::GameplayObjectType;
using contrail::PopupTitle;
using engine::SceneObject;
using engine::Vec3;
using nlohmann::json;
using scenarios::LiveGame;

// Reads the position afresh on each call. The plane moves as frames run, so a stored copy soon
// stops being where the plane is.
Vec3 PlanePos(LiveGame& g) { return g.Scene().plane->GetTransform().Position(); }

/// A missile out of its pool, put at the plane's position plus `offset`.
SceneObject* PlaceMissile(LiveGame& g, Vec3 offset, GameplayObjectType type = GameplayObjectType::Missile_1) {
  // Takes the missile straight from the game mode, without waiting for the spawner. Moving it
  // causes no contact yet: the caller has to run frames before anything collides. An offset of
  // zero puts it on the plane itself.
  SceneObject* m = g.Scene().gameMode->ObtainSpawnable(type);
  EXPECT_NE(m, nullptr);
  if (m) m->GetTransform().SetPosition(PlanePos(g) + offset);
  return m;
}

/// A field object of `type` that the field has placed, or null.
SceneObject* FieldObject(LiveGame& g, GameplayObjectType type) {
  // Returns the first match. The active check passes over objects that are still listed but
  // switched off, so the caller gets one that can be touched.
  for (SceneObject* o : g.Scene().obstacles->SpawnedObstacles())
    if (auto* s = o->GetComponent<contrail::SpawnableObject>();
        s && s->type == type && o->ActiveInHierarchy())
      return o;
  return nullptr;
}

int OutOfPool(LiveGame& g, GameplayObjectType type) {
  auto& pools = g.Scene().gameMode->PoolsDict;
  // Uses find, since indexing with a missing type could add an entry to the game's own table. A
  // type without a pool counts as zero.
  auto it = pools.find(type);
  return it == pools.end() ? 0 : it->second.SpawnedCount();
}

int Coins(LiveGame& g) { return g.Runtime().GetPreferences().GetInt("Coin"); }

// `from` is an index into the recorded sounds. Tests note the size of the list before an event and
// pass it here, so that only sounds played since then are counted.
int SoundsNamed(const LiveGame& g, const std::string& clip, size_t from = 0) {
  int n = 0;
  for (size_t i = from; i < g.sounds.size(); ++i) n += g.sounds[i].clip == clip ? 1 : 0;
  return n;
}

const contrail::SpawnEnemyController& Spawner(LiveGame& g) { return *g.Scene().spawner; }

// Dereferences without a check, so the scene's camera rig must carry a FollowTransform.
contrail::FollowTransform& Rig(LiveGame& g) {
  return *g.Scene().cameraRig->GetComponent<contrail::FollowTransform>();
}

bool Near(Vec3 a, Vec3 b, float tolerance) { return glm::distance(a, b) <= tolerance; }

// ---------------------------------------------------------------------------
// Score

TEST(Gameplay, TheScoreIsRaisedEveryFrameAsWholeSecondsOfSurviveTime) {
  LiveGame g("score", 2);
  g.StartPlaying();
  EXPECT_EQ(g.scoreRaises, 0) << "no score before a game runs";
  // At 60 frames a second, 174 frames are 2.9 s, which truncates to a score of 2; rounding would
  // give 3.
  g.Frames(174);  // 2.9 s
  EXPECT_EQ(g.scoreRaises, 174) << "once per frame, also when the value is unchanged";
  EXPECT_EQ(g.lastScore, 2);
  EXPECT_EQ(g.Scene().scoreLabel->text, "2");
  // Six more frames make 180, or 3.0 s, the point at which the whole second turns over.
  g.Frames(6);  // 3.0 s
  EXPECT_EQ(g.lastScore, 3);
  EXPECT_EQ(g.Scene().scoreLabel->text, "3");
  EXPECT_EQ(g.lastScore, static_cast<int>(g.Scene().gameMode->SurviveTime));
}

// ---------------------------------------------------------------------------
// Game over, continue, and the ways back to the menu

struct GameOverCase {
  // Also used in the name given to the LiveGame, so the cases are told apart there as well as in
  // the failure trace.
  const char* name;
  bool rewardedReady;
  PopupTitle popup;
};

TEST(Gameplay, GameOverOffersTheContinueOnlyWhenARewardedVideoIsReady) {
  const GameOverCase cases[] = {{"ready", true, PopupTitle::GameOver},
                                {"not-ready", false, PopupTitle::Restart}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveGame g(std::string("gameover-") + c.name, 3);
    g.StartPlaying();
    g.SetRewardedReady(c.rewardedReady);
    // Gives the spawner time to send missiles, and leaves room below the next whole second: 5.3 s
    // plus at most 0.2 s of waiting is still a score of 5.
    g.Wait(5.3);
    // Counted before the extra missile is placed. The spawner's list must have the same size once
    // the plane is down.
    const int missilesOut = static_cast<int>(Spawner(g).spawnedObjects.size());
    ASSERT_GT(missilesOut, 0);
    PlaceMissile(g, Vec3(0));
    // The contact needs frames to be noticed, so the wait is bounded and not a fixed count; a
    // missed hit fails here and not in the checks that follow.
    ASSERT_TRUE(g.WaitUntil([&] { return !g.Scene().gameMode->IsGameStarted; }, 0.2));

    auto* mode = g.Scene().gameMode;
    EXPECT_FALSE(g.Scene().plane->ActiveInHierarchy());
    EXPECT_FALSE(Spawner(g).IsSpawnEnabled());
    EXPECT_FALSE(g.Scene().uiController->IsInputEnabled());
    // Compares the whole list, so a second popup open behind the expected one would fail too.
    EXPECT_EQ(g.Scene().popupController->OpenPopupTitles(), std::vector<PopupTitle>{c.popup});
    // The missiles in flight stay in the field.
    EXPECT_EQ(static_cast<int>(Spawner(g).spawnedObjects.size()), missilesOut);

    const auto trace = g.Trace();
    const auto board =
        std::find_if(trace.begin(), trace.end(), [](const json& j) { return j["ev"] == "leaderboard"; });
    // Must hold before the iterator is dereferenced for the score.
    ASSERT_NE(board, trace.end());
    EXPECT_EQ((*board)["score"].get<int>(), static_cast<int>(mode->SurviveTime));
    EXPECT_EQ((*board)["score"].get<int>(), 5);

    // Time stands still while no game runs.
    const float frozen = mode->SurviveTime;
    // Exact equality of floats is intended: with no game running nothing may be added to the time,
    // so the value must stay the same to the last bit.
    g.Wait(1);
    EXPECT_EQ(mode->SurviveTime, frozen);
  }
}

TEST(Gameplay, AContinueKeepsTheTimeResetsThePlaneAndProtectsItForThreeSeconds) {
  LiveGame g("continue", 4);
  g.StartPlaying();
  g.Wait(4);
  g.Scene().plane->GetTransform().SetPosition(Vec3(30, 0, 40));  // somewhere away from the origin
  g.Frame();
  PlaceMissile(g, Vec3(0));
  auto* mode = g.Scene().gameMode;
  ASSERT_TRUE(g.WaitUntil([&] { return !mode->IsGameStarted; }, 0.2));
  // Kept to show that the continue resumes this time, where a new game would start again from
  // zero.
  const float diedAt = mode->SurviveTime;
  ASSERT_TRUE(g.Scene().popupController->IsOpen(PopupTitle::GameOver));

  // Starts the rewarded video. The game goes on only after the video has ended, hence the wait on
  // the next line.
  ASSERT_TRUE(g.Click("ContinueButton"));
  ASSERT_TRUE(g.WaitUntil([&] { return mode->IsGameStarted; }, 0.5))
      << "the video should end and the game go on";
  auto* plane = g.Scene().plane;
  auto* character = plane->GetComponent<Character>();
  EXPECT_TRUE(plane->ActiveInHierarchy());
  // The plane flies again as soon as the game resumes, so a small distance from the origin is
  // allowed.
  EXPECT_LT(glm::length(PlanePos(g)), 0.5f) << "back at the origin";
  EXPECT_EQ(character->currentHealth, character->defaultHealth);
  // The tolerance covers three frames at 60 a second, for time that passes between the resume and
  // this check.
  EXPECT_NEAR(mode->SurviveTime, diedAt, 0.05f);
  EXPECT_TRUE(g.Scene().popupController->OpenPopupTitles().empty());
  EXPECT_TRUE(Spawner(g).IsSpawnEnabled());
  EXPECT_TRUE(g.Scene().uiController->IsInputEnabled());
  EXPECT_EQ(g.gameStarted, 1) << "a continue does not announce a new game";

  // Within the three seconds a missile on the plane dies alone.
  g.Wait(1);
  // About one second into the protection. Both sides are checked: the missile must die while the
  // plane lives and the game runs on.
  SceneObject* first = PlaceMissile(g, Vec3(0));
  g.Frames(3);
  EXPECT_TRUE(mode->IsGameStarted);
  EXPECT_FALSE(first->GetComponent<Character>()->IsAlive());
  EXPECT_TRUE(character->IsAlive());

  // Afterwards the next one ends the game, reporting the whole time.
  g.Wait(2.2);
  PlaceMissile(g, Vec3(0));
  ASSERT_TRUE(g.WaitUntil([&] { return !mode->IsGameStarted; }, 0.2));
  // The clock ran on from the first death through the 3.25 s above, so the total exceeds that time
  // by more than three seconds.
  EXPECT_GT(mode->SurviveTime, diedAt + 3.0f);
  const auto trace = g.Trace();
  std::vector<int> boards;
  for (const auto& j : trace)
    if (j["ev"] == "leaderboard") boards.push_back(j["score"]);
  // One entry per death. The second has to report the time from before and after the continue
  // together, not just the part since.
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1], static_cast<int>(mode->SurviveTime));
}

enum class Leave { Decline, BackKey, Restart, SkippedVideo };
struct LeaveCase {
  const char* name;
  Leave how;
  // How many game-ended announcements the test expects. Declining and restarting give one; the
  // back key and a skipped video give none.
  int gameEnded;
};

TEST(Gameplay, LeavingTheGameOverPopupTakesEverythingBackAndShowsTheMenu) {
  const LeaveCase cases[] = {
      {"decline", Leave::Decline, 1},
      {"back-key", Leave::BackKey, 0},
      {"restart", Leave::Restart, 1},
      {"skipped-video", Leave::SkippedVideo, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveGame g(std::string("leave-") + c.name, 5);
    g.StartPlaying();
    // The restart button belongs to the popup shown when no rewarded video is ready, so that case
    // alone turns the video off.
    g.SetRewardedReady(c.how != Leave::Restart);
    g.Wait(8);
    PlaceMissile(g, Vec3(0));
    auto* mode = g.Scene().gameMode;
    ASSERT_TRUE(g.WaitUntil([&] { return !mode->IsGameStarted; }, 0.2));
    // Makes sure something really is out of its pool, so the check that everything went back
    // cannot pass for lack of objects.
    ASSERT_GT(OutOfPool(g, GameplayObjectType::ExplosionEffect), 0);

    switch (c.how) {
      case Leave::Decline:
        ASSERT_TRUE(g.Click("DeclineButton"));
        break;
      case Leave::Restart:
        ASSERT_TRUE(g.Click("RestartButton"));
        break;
      case Leave::BackKey:
        // The key press is only queued here; the frame after it lets the game act on it.
        g.Runtime().GetInput().Headless()->PressKey(engine::Key::Back);
        g.Frame();
        break;
      case Leave::SkippedVideo:
        // The result has to be set before the click, because the click starts the video that will
        // use it.
        g.Scene().adNetwork->SetNextRewardedResult("skipped");
        ASSERT_TRUE(g.Click("ContinueButton"));
        // The menu appears only once the video has ended, so this case waits, while the others are
        // checked right after their click or frame.
        ASSERT_TRUE(g.WaitUntil([&] { return g.Scene().menuLayer->ActiveInHierarchy(); }, 0.5));
        break;
    }

    // Everything pooled is back (a field routine may already have placed
    // one object per kind again within the frame).
    for (const auto& [type, pool] : mode->PoolsDict) {
      // A maximum above zero marks the kinds that the field places by itself, which are the ones
      // that may be out again already.
      const bool field = g.Scene().obstacles->GetSpawnDataForType(type).maxCount > 0;
      if (field) {
        EXPECT_LE(pool.SpawnedCount(), 1) << ToString(type);
      } else {
        EXPECT_EQ(pool.SpawnedCount(), 0) << ToString(type);
      }
    }
    EXPECT_TRUE(Spawner(g).spawnedObjects.empty());
    EXPECT_FALSE(Spawner(g).IsSpawnEnabled());
    EXPECT_LE(g.Scene().obstacles->SpawnedObstacles().size(), 5u);

    auto* plane = g.Scene().plane;
    EXPECT_TRUE(plane->ActiveInHierarchy());
    EXPECT_LT(glm::length(PlanePos(g)), 0.5f);
    EXPECT_EQ(plane->GetComponent<Character>()->currentHealth,
              plane->GetComponent<Character>()->defaultHealth);
    // Compares the rig with its own goal. A rig that eased back from far away would still be
    // outside this distance.
    EXPECT_TRUE(Near(g.Scene().cameraRig->GetTransform().Position(), Rig(g).Goal(), 0.5f))
        << "the rig snapped";
    // Exactly zero: unlike a continue, leaving the popup discards the time of the finished game.
    EXPECT_EQ(mode->SurviveTime, 0.0f);
    EXPECT_FALSE(mode->IsGameStarted);
    EXPECT_TRUE(g.Scene().menuLayer->ActiveInHierarchy());
    EXPECT_FALSE(g.Scene().gameLayer->ActiveInHierarchy());
    EXPECT_TRUE(g.Scene().popupController->OpenPopupTitles().empty());
    EXPECT_EQ(g.gameEnded, c.gameEnded);

    // Steering input comes back half a second later.
    EXPECT_FALSE(g.Scene().uiController->IsInputEnabled());
    // The two waits bracket the delay: at 0.4 s input must still be off, and at 0.55 s it must be
    // on.
    g.Wait(0.4);
    EXPECT_FALSE(g.Scene().uiController->IsInputEnabled());
    g.Wait(0.15);
    EXPECT_TRUE(g.Scene().uiController->IsInputEnabled());

    // And the next game starts clean.
    ASSERT_TRUE(g.Click("PlayButton"));
    g.Frame();
    EXPECT_TRUE(mode->IsGameStarted);
    // Fewer than three frames' worth of time at 60 a second, so nothing of the previous game was
    // carried over.
    EXPECT_LT(mode->SurviveTime, 0.05f);
  }
}

// ---------------------------------------------------------------------------
// Contacts in play

enum class Touch { Coin, Defence, Cloud };
struct ContactCase {
  const char* name;
  Touch what;
  bool vibro;
  // The expected change in the wallet, not its total.
  int coins;
  const char* sound;  // the one-shot expected, or empty for none
  bool planeDies;
  int vibrations;
};

TEST(Gameplay, ThePlaneFlyingThroughFieldObjects) {
  const ContactCase cases[] = {
      {"coin", Touch::Coin, true, 1, "coin", false, 0},
      {"defence", Touch::Defence, true, 0, "", false, 0},
      {"cloud-vibro-on", Touch::Cloud, true, 0, "explosion", true, 1},
      {"cloud-vibro-off", Touch::Cloud, false, 0, "explosion", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveGame g(std::string("contact-") + c.name, 6);
    // The menu is walked by hand here, without StartPlaying, because the vibration setting has to
    // be changed before play begins.
    g.Wait(0.5);
    g.Click("AcceptPolicyButton");
    g.Wait(0.2);
    if (!c.vibro) {
      // The button toggles, so one click turns vibration off provided it starts on; the check
      // after this block confirms the state for both cases.
      g.Click("SettingsButton");
      g.Click("VibroButton");
      g.Click("CloseSettingsButton");
    }
    EXPECT_EQ(g.Scene().uiController->VibroEnabled, c.vibro);
    g.Click("PlayButton");
    g.Wait(0.5);

    const GameplayObjectType type = c.what == Touch::Coin      ? GameplayObjectType::Coin
                                    : c.what == Touch::Defence ? GameplayObjectType::Defence
                                                               : GameplayObjectType::Cloud_1;
    SceneObject* obj = FieldObject(g, type);
    ASSERT_NE(obj, nullptr);
    // The counts below are taken just before the object is moved, so earlier pickups and sounds do
    // not enter the differences.
    const int coinsBefore = Coins(g);
    const size_t soundsBefore = g.sounds.size();
    const int vibrationsBefore = g.vibrations;
    const int coinEffects = OutOfPool(g, GameplayObjectType::CoinPickupEffect);
    // Half a unit ahead along z, close enough for the plane to touch it within the three frames
    // that follow.
    obj->GetTransform().SetPosition(PlanePos(g) + Vec3(0, 0, 0.5f));
    g.Frames(3);

    EXPECT_FALSE(obj->ActiveInHierarchy()) << "back in its pool";
    const auto& listed = g.Scene().obstacles->SpawnedObstacles();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), obj), listed.end());
    // The field may have placed a new object of this type in the meantime. Its own count and the
    // pool's must still agree, which would fail if an object had left one and not the other.
    EXPECT_EQ(g.Scene().obstacles->CountOf(type), OutOfPool(g, type));
    EXPECT_EQ(Coins(g) - coinsBefore, c.coins);
    EXPECT_EQ(g.vibrations - vibrationsBefore, c.vibrations);
    EXPECT_EQ(g.Scene().gameMode->IsGameStarted, !c.planeDies);
    // The shield pickup uses the coin's effect as well, so one count serves both cases.
    if (c.what != Touch::Cloud) {
      EXPECT_GT(OutOfPool(g, GameplayObjectType::CoinPickupEffect), coinEffects);
    }
    if (*c.sound) {
      ASSERT_GE(SoundsNamed(g, c.sound, soundsBefore), 1);
      for (size_t i = soundsBefore; i < g.sounds.size(); ++i) {
        if (g.sounds[i].clip != c.sound) continue;
        EXPECT_GT(g.sounds[i].volume, 0.9f) << "at the plane: full volume";
      }
    } else {
      EXPECT_EQ(g.sounds.size(), soundsBefore);
    }
    if (c.coins) {
      EXPECT_EQ(g.Scene().coinsLabel->text, std::to_string(Coins(g)));
    }
  }
}

struct VolumeCase {
  Vec3 offset;
  // For a distance at which nothing should be heard the test looks for no sound at all, not for
  // one with volume zero.
  float volume;  // < 0: no sound
};

TEST(Gameplay, TwoMissilesThatMeetBothDieAndSoundByTheirDistanceFromThePlane) {
  // The numbers fit a straight fade over 20 units: 10 to the side gives 1 - 10/20 = 0.5 and 15
  // behind gives 1 - 15/20 = 0.25. The second centre lies 50 ahead with a peak of 0.6, so 40 ahead
  // gives 0.6 * (1 - 10/20) = 0.3. At 30 to the side both have faded out.
  const VolumeCase cases[] = {
      {{10, 0, 0}, 0.5f},                        // halfway to the fade-out distance
      {{0, 0, -15}, 0.25f}, {{0, 0, 50}, 0.6f},  // on the second centre, ahead along z
      {{0, 0, 40}, 0.3f},   {{30, 0, 0}, -1},    // beyond both centres: silent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.z);
    LiveGame g("missiles", 7);
    g.StartPlaying();
    g.Wait(0.5);
    const size_t soundsBefore = g.sounds.size();
    SceneObject* a = PlaceMissile(g, c.offset, GameplayObjectType::Missile_2);
    // Only 0.3 units from the first missile, so the two touch at once; two different types show
    // that the contact does not need a matching pair.
    SceneObject* b = PlaceMissile(g, c.offset + Vec3(0.3f, 0, 0), GameplayObjectType::Missile_3);
    g.Frames(2);
    EXPECT_FALSE(a->GetComponent<Character>()->IsAlive());
    EXPECT_FALSE(b->GetComponent<Character>()->IsAlive());
    EXPECT_TRUE(g.Scene().gameMode->IsGameStarted);
    // At least one explosion effect for each of the two missiles.
    EXPECT_GE(OutOfPool(g, GameplayObjectType::ExplosionEffect), 2);
    if (c.volume < 0) {
      EXPECT_EQ(SoundsNamed(g, "explosion", soundsBefore), 0);
    } else {
      // Two deaths, yet one explosion sound is expected for the meeting, so the count is exact.
      ASSERT_EQ(SoundsNamed(g, "explosion", soundsBefore), 1);
      for (size_t i = soundsBefore; i < g.sounds.size(); ++i) {
        if (g.sounds[i].clip != "explosion") continue;
        // The tolerance allows for the flight during two frames and for the gap between the
        // missiles; over a fade of 20 units, 0.3 units change the volume by 0.015.
        EXPECT_NEAR(g.sounds[i].volume, c.volume, 0.03f);
      }
    }
    // The dead stay in the scene a moment, then go back to their pools.
    g.Wait(3.2);
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_FALSE(b->ActiveInHierarchy());
  }
}

TEST(Gameplay, AMissileThatFliesIntoACloudDiesAndTheCloudGoesBack) {
  LiveGame g("missile-cloud", 7);
  g.StartPlaying();
  g.Wait(0.5);
  SceneObject* cloud = FieldObject(g, GameplayObjectType::Cloud_2);
  ASSERT_NE(cloud, nullptr);
  // Twelve units to the side keeps the collision away from the plane, so that the game is still
  // running at the end.
  SceneObject* missile = PlaceMissile(g, Vec3(-12, 0, 0));
  // The cloud is moved to the missile, and not the other way round, so the contact happens at the
  // spot chosen above.
  cloud->GetTransform().SetPosition(missile->GetTransform().Position());
  const size_t soundsBefore = g.sounds.size();
  g.Frames(2);
  EXPECT_FALSE(missile->GetComponent<Character>()->IsAlive());
  EXPECT_FALSE(cloud->ActiveInHierarchy());
  const auto& listed = g.Scene().obstacles->SpawnedObstacles();
  EXPECT_EQ(std::find(listed.begin(), listed.end(), cloud), listed.end());
  EXPECT_EQ(SoundsNamed(g, "explosion", soundsBefore), 1);
  EXPECT_TRUE(g.Scene().gameMode->IsGameStarted);
  EXPECT_EQ(g.vibrations, 0) << "only the plane vibrates the device";
}

// ---------------------------------------------------------------------------
// Pointers

TEST(Gameplay, MissilePointersShowBeyondTheirDistanceAndGoWithTheMissile) {
  LiveGame g("pointers", 8);
  g.Wait(0.5);
  g.Click("AcceptPolicyButton");
  g.Wait(0.2);
  auto* detector = g.Scene().detector;
  EXPECT_FALSE(detector->Object().ActiveInHierarchy()) << "no pointers before a game";
  g.Click("PlayButton");
  g.Frame();
  EXPECT_TRUE(detector->Object().ActiveInHierarchy());
  g.Wait(0.3);

  SceneObject* m = PlaceMissile(g, Vec3(0, 0, 30));
  // Frames must run for the detector to notice that the missile has been moved.
  g.Frames(2);
  ASSERT_NE(detector->PointerOf(m), nullptr);
  EXPECT_TRUE(detector->PointerOf(m)->ActiveInHierarchy());

  m->GetTransform().SetPosition(PlanePos(g) + Vec3(12, 0, 0));  // within the drawing distance
  g.Frame();
  // Within the drawing distance the pointer still exists and is only switched off; the missile
  // stays tracked. That differs from leaving the volume, where PointerOf gives null.
  ASSERT_NE(detector->PointerOf(m), nullptr);
  EXPECT_FALSE(detector->PointerOf(m)->ActiveInHierarchy());

  m->GetTransform().SetPosition(PlanePos(g) + Vec3(0, 0, -70));  // out of the volume
  g.Frames(2);
  EXPECT_EQ(detector->PointerOf(m), nullptr);

  // A missile that left the volume must be picked up again on its return, so losing a pointer is
  // not final.
  m->GetTransform().SetPosition(PlanePos(g) + Vec3(-30, 0, 0));  // back in
  g.Frames(2);
  ASSERT_NE(detector->PointerOf(m), nullptr);
  // No frame runs between the damage and the check, so the pointer has to be dropped by the death
  // itself and not by a later update.
  m->GetComponent<Character>()->DealDamage(1);
  EXPECT_EQ(detector->PointerOf(m), nullptr) << "a dead missile loses its pointer at once";

  // The game's own missiles get pointers as they come in range.
  ASSERT_TRUE(g.WaitUntil([&] { return !detector->TrackedEnemies().empty(); }, 10));
}

// ---------------------------------------------------------------------------
// Field and ground

TEST(Gameplay, TheFieldAndTheGroundFollowThePlane) {
  LiveGame g("field", 9);
  g.StartPlaying();
  auto* obstacles = g.Scene().obstacles;
  auto* tiles = g.Scene().tiles;
  // The area stays pressed until it is released in the loop after two seconds: the plane turns
  // first and then flies straight, so it covers ground and does not circle.
  g.Scene().leftArea->Press();
  // At most 720 frames, or 12 s. A missile may end the game sooner, which ends the loop without
  // failing; the distance check after it makes sure the flight was long enough.
  for (int frame = 0; frame < 60 * 12 && g.Scene().gameMode->IsGameStarted; ++frame) {
    if (frame == 60 * 2) g.Scene().leftArea->Release();
    g.Frame();
    // Nothing of the field lies at or beyond its take-back distance.
    for (SceneObject* o : obstacles->SpawnedObstacles()) {
      const auto type = o->GetComponent<contrail::SpawnableObject>()->type;
      // Checked after each frame and strictly: an object at exactly the limit should already have
      // been taken back.
      ASSERT_LT(glm::distance(o->GetTransform().Position(), PlanePos(g)),
                obstacles->GetSpawnDataForType(type).maxDistanceFromPlayer);
    }
    // The ground is the block of cells around the plane's cell.
    ASSERT_EQ(tiles->Tiles().size(), 36u);
    const int row = tiles->getRow(PlanePos(g)), column = tiles->getColumn(PlanePos(g));
    for (SceneObject* t : tiles->Tiles()) {
      const Vec3 p = t->GetTransform().Position();
      ASSERT_GE(tiles->getRow(p), row - 3);
      ASSERT_LT(tiles->getRow(p), row + 3);
      ASSERT_GE(tiles->getColumn(p), column - 3);
      ASSERT_LT(tiles->getColumn(p), column + 3);
    }
  }
  // Without enough flight the loop would only have seen the starting block and proved nothing
  // about it following the plane.
  ASSERT_GT(glm::length(PlanePos(g)), 40.0f) << "the plane should have crossed ground cells";
  for (auto type : {GameplayObjectType::Cloud_1, GameplayObjectType::Coin, GameplayObjectType::Defence}) {
    EXPECT_LE(obstacles->CountOf(type), obstacles->GetSpawnDataForType(type).maxCount);
    EXPECT_EQ(obstacles->CountOf(type), OutOfPool(g, type)) << ToString(type);
  }

  // An object left far behind is taken back on the next frame.
  SceneObject* coin = FieldObject(g, GameplayObjectType::Coin);
  ASSERT_NE(coin, nullptr);
  const int coins = obstacles->CountOf(GameplayObjectType::Coin);
  // Far behind the plane, beyond the distance at which the field takes a coin back.
  coin->GetTransform().SetPosition(PlanePos(g) + Vec3(0, 0, -95));
  g.Frame();
  EXPECT_FALSE(coin->ActiveInHierarchy());
  // Not strictly less, because the field may place a new coin in the same frame that takes this
  // one away.
  EXPECT_LE(obstacles->CountOf(GameplayObjectType::Coin), coins);
  EXPECT_EQ(obstacles->CountOf(GameplayObjectType::Coin), OutOfPool(g, GameplayObjectType::Coin));
}

// ---------------------------------------------------------------------------
// Camera rig

TEST(Gameplay, TheCameraRigBlendsBetweenTheMenuAndTheGameOffsets) {
  LiveGame g("camera", 10);
  g.Wait(0.5);
  g.Click("AcceptPolicyButton");
  g.Wait(0.5);
  // StartPosition is the rig's offset from the plane, and these are its two resting values, for
  // the menu and for play.
  const Vec3 menu(0, 14, -12), play(0, 30, -17);
  EXPECT_TRUE(Near(Rig(g).StartPosition(), menu, 0.01f));
  g.Click("PlayButton");
  g.Wait(0.5);
  const Vec3 sliding = Rig(g).StartPosition();
  // Halfway checks: the height must have left 14 by more than 1 and still be more than 1 short of
  // 30, so an offset that jumped at once would fail.
  EXPECT_GT(sliding.y, menu.y + 1);
  EXPECT_LT(sliding.y, play.y - 1);
  g.Wait(4.5);
  EXPECT_TRUE(Near(Rig(g).StartPosition(), play, 0.1f));
  // The rig trails the plane at that offset.
  EXPECT_TRUE(
      Near(g.Scene().cameraRig->GetTransform().Position(), PlanePos(g) + Rig(g).StartPosition(), 3.0f));

  // With no video ready the crash leads to the popup with the restart button, the direct way back
  // to the menu.
  g.SetRewardedReady(false);
  PlaceMissile(g, Vec3(0));
  ASSERT_TRUE(g.WaitUntil([&] { return !g.Scene().gameMode->IsGameStarted; }, 0.2));
  ASSERT_TRUE(g.Click("RestartButton"));
  g.Wait(0.5);
  // Only shows that the offset has begun to move down; the longer wait that follows checks where
  // it settles.
  EXPECT_LT(Rig(g).StartPosition().y, play.y - 1) << "heading back to the menu view";
  g.Wait(5);
  EXPECT_TRUE(Near(Rig(g).StartPosition(), menu, 0.1f));
  // The plane flies on in the menu; the rig trails it at the menu offset.
  EXPECT_TRUE(Near(g.Scene().cameraRig->GetTransform().Position(), PlanePos(g) + menu, 3.0f));
}

// ---------------------------------------------------------------------------
// Steering

struct SteerCase {
  const char* name;
  bool joystick;
  // Null leaves both areas alone, which the joystick cases need as well as the one with nothing
  // held.
  const char* hold;  // area held, or null
  float jx, jy;
  float seconds;
  int side;  // +1 turned right (toward +x), -1 left, 0 straight on
};

TEST(Gameplay, BothSteeringModesTurnThePlaneTheRightWay) {
  // A stick pulled straight back has no nearer side, and the plane is expected to turn right. That
  // case is held for only half a second, so the turn is seen while still under way.
  const SteerCase cases[] = {
      {"hold-right", false, "right", 0, 0, 1, +1},    {"hold-left", false, "left", 0, 0, 1, -1},
      {"nothing-held", false, nullptr, 0, 0, 1, 0},   {"stick-right", true, nullptr, 1, 0, 1.5f, +1},
      {"stick-left", true, nullptr, -1, 0, 1.5f, -1}, {"stick-ahead", true, nullptr, 0, 1, 1, 0},
      {"stick-centred", true, nullptr, 0, 0, 1, 0},   {"stick-behind", true, nullptr, 0, -1, 0.5f, +1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveGame g(std::string("steer-") + c.name, 11);
    g.Wait(0.5);
    g.Click("AcceptPolicyButton");
    g.Wait(0.2);
    // The scene starts with the touch areas, so one click on the button switches to the joystick;
    // the assert below confirms the mode for both kinds of case.
    if (c.joystick) {
      g.Click("SettingsButton");
      g.Click("AreaInputButton");
      g.Click("CloseSettingsButton");
    }
    ASSERT_EQ(g.Scene().planeInput->IsControlledWithJoystick(), c.joystick);
    g.Click("PlayButton");
    EXPECT_EQ(g.Scene().joystickObject->ActiveInHierarchy(), c.joystick);
    if (c.hold) (std::string(c.hold) == "left" ? g.Scene().leftArea : g.Scene().rightArea)->Press();
    // A centred stick is left untouched, so that case shows what joystick steering does without
    // any input.
    if (c.jx != 0 || c.jy != 0) g.Scene().joystick->SetExternalDirection({c.jx, c.jy});
    g.Wait(c.seconds);
    ASSERT_TRUE(g.Scene().gameMode->IsGameStarted);
    const Vec3 forward = g.Scene().plane->GetTransform().Forward();
    const Vec3 p = PlanePos(g);
    if (c.side == 0) {
      // Straight on means no sideways heading and no sideways drift, while the distance along z
      // shows that the plane did fly.
      EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
      EXPECT_NEAR(p.x, 0.0f, 1e-3f);
      EXPECT_GT(p.z, 5.0f);
    } else {
      // Multiplying by the side lets one check serve both turns: heading -0.6 with side -1 gives
      // 0.6, which passes, while a turn the wrong way comes out negative.
      EXPECT_GT(forward.x * c.side, 0.3f);
      EXPECT_GT(p.x * c.side, 0.5f);
    }
    if (c.joystick && c.jy == 0 && c.jx != 0) {
      // A stick to the side turns the plane toward it and no further.
      g.Wait(2);
      const Vec3 f = g.Scene().plane->GetTransform().Forward();
      // After two more seconds the nose must point almost fully to the stick's side, and the next
      // check rules out that it swung on past it and back toward the camera.
      EXPECT_GT(f.x * c.jx, 0.9f);
      EXPECT_GT(f.z, -0.05f) << "no overshoot past the stick";
    }
  }
}

TEST(Gameplay, ScriptedSteeringThroughTheProgram) {
  // Runs the whole program with a script, where the test above calls the scene's objects directly;
  // this also covers the joystick command and the state line.
  const auto r = scenarios::RunGame(scenarios::FreshDir("steer-script"), "--seed 12",
                                    "wait 0.5\nclick AcceptPolicyButton\nwait 0.5\nclick SettingsButton\n"
                                    "click AreaInputButton\nclick CloseSettingsButton\nclick PlayButton\n"
                                    "joystick -1 0\nwait 1.5\nstate\njoystick 0 0\nwait 0.5\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> states = scenarios::States(r);
  // One state is taken while the stick is held left and one half a second after it was centred.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["steering"], "joystick");
  EXPECT_TRUE(states[0]["joystick_visible"].get<bool>());
  EXPECT_LT(states[0]["plane"]["x"].get<double>(), -0.5);
  // A centred stick flies straight on from wherever the plane heads.
  EXPECT_NEAR(states[1]["plane"]["yaw"].get<double>(), states[0]["plane"]["yaw"].get<double>(), 1.0);
}

// ---------------------------------------------------------------------------
// Tuning of the default scene

double Median(std::vector<double> v) {
  // The vector is a copy, so sorting leaves the caller's order alone. It must not be empty. For
  // the 20 values used below, the result is the mean of the tenth and eleventh.
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TEST(Gameplay, APlaneThatNeverSteersLastsLessThanAMinuteAndLessThanTheAutopilot) {
  std::vector<double> idle;
  for (int seed = 1; seed <= 20; ++seed) {
    // The rewarded video is turned off so that the crash is final. The wait of 300 s is far beyond
    // the limit tested below, so a seed that keeps flying is caught by its state.
    const auto r = scenarios::RunGame(scenarios::FreshDir("idle"), "--seed " + std::to_string(seed),
                                      "wait 0.5\nclick AcceptPolicyButton\nwait 0.5\nads ready rewarded off\n"
                                      "click PlayButton\nwait 300\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.trace.empty());
    // The script ends with the state command, so its line should be the last of the trace; the
    // next check confirms that before its keys are read.
    const json& state = r.trace.back();
    ASSERT_EQ(state["ev"], "state");
    ASSERT_FALSE(state["game_started"].get<bool>()) << "seed " << seed << ": still flying after 300 s";
    idle.push_back(state["survive_time"].get<double>());
  }
  const double idleMedian = Median(idle);
  // The median is used, so a few lucky seeds that last longer than a minute do not fail the test.
  EXPECT_LT(idleMedian, 60.0);

  const auto pilot = scenarios::RunGame(scenarios::FreshDir("pilot"), "--autopilot --games 20");
  ASSERT_EQ(pilot.status, 0) << pilot.err;
  std::smatch m;
  // The autopilot's own median is read from its summary line, so that wording, including the count
  // of 20 games, is part of what this test depends on.
  ASSERT_TRUE(
      std::regex_search(pilot.out, m, std::regex("summary: 20 games, median survive time ([0-9.]+) s")))
      << pilot.out;
  EXPECT_LT(idleMedian, std::stod(m[1].str()));
}

}  // namespace
