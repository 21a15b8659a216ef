// SPDX-License-Identifier: MIT
// Contacts, pickups and deaths: the pairs of the field, the order of a death,
// and the sound volume by distance from the plane.

#include "core/event_channel.h"
#include "core/game_data_repository.h"
#include "game_scene.h"

namespace contrail::test {
namespace {

// Checks the outcome of touches between missiles, the plane, clouds and coins. Each test builds a
// scene, starts a game and spawns objects from their pools. Most then call OnCollision or
// OnInteraction on the game mode directly, so that exactly one touch is reported, and read back
// health, pool state, effects, sounds and the recorded event lines. Where the order inside one
// call matters, a local probe subscribes to the events and notes the state at the moment they are
// raised. BuildAndPlay has to come first, as it sets the plane's health and starts the game.
class ContactTest : public GameScene {
 protected:
  // Listening begins after the build, so events raised while building are not recorded, and before
  // the start, so GameStarted is.
  void BuildAndPlay(int32_t planeHealth) {
    Build(planeHealth);
    bus.Listen();
    Play();
  }
  engine::SceneObject* Missile(engine::Vec3 at = engine::Vec3(5, 0, 5)) {
    return Spawn(GameplayObjectType::Missile_1, at);
  }
  // The object must carry a Character, since the result of the lookup is used unchecked.
  static bool Dead(engine::SceneObject* obj) { return !obj->GetComponent<Character>()->IsAlive(); }
};

TEST_F(ContactTest, MissileWithMissile) {
  BuildAndPlay(1);
  auto* a = Missile();
  auto* b = Missile(engine::Vec3(6, 0, 5));
  gameMode->OnCollision(a, b);
  EXPECT_TRUE(Dead(a));
  EXPECT_TRUE(Dead(b));
  // One at the reporting missile, one for each death.
  EXPECT_EQ(effects.Count(GameplayObjectType::ExplosionEffect), 3u);
  // Two deaths and three effects still give a single sound, so the sound does not follow the
  // number of deaths.
  EXPECT_EQ(OneShotCount("explosion"), 1u);
  EXPECT_TRUE(gameMode->IsGameStarted);
}

class MissilePlaneTest : public ContactTest, public ::testing::WithParamInterface<bool> {};

// One report, from either side: one blow each.
TEST_P(MissilePlaneTest, EitherSideReports) {
  // With 2 health the plane survives one blow. If the same report were applied twice, health would
  // reach 0 and the game would end.
  BuildAndPlay(2);
  auto* missile = Missile(engine::Vec3(0, 0, 1));
  if (GetParam())
    gameMode->OnCollision(plane, missile);
  else
    gameMode->OnCollision(missile, plane);
  EXPECT_TRUE(Dead(missile));
  EXPECT_EQ(planeCharacter->currentHealth, 1);
  EXPECT_TRUE(gameMode->IsGameStarted);
  EXPECT_EQ(OneShotCount("explosion"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sides, MissilePlaneTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PlaneReports" : "MissileReports"; });

TEST_F(ContactTest, PlaneDiesFromAMissileAndTheGameEnds) {
  BuildAndPlay(1);
  auto* missile = Missile(engine::Vec3(0, 0, 1));
  gameMode->OnCollision(plane, missile);
  EXPECT_TRUE(Dead(missile));
  EXPECT_FALSE(planeCharacter->IsAlive());
  EXPECT_FALSE(gameMode->IsGameStarted);
  // No rewarded video was made ready, so the death leads to the Restart popup and not to GameOver.
  EXPECT_TRUE(popups->IsOpen(PopupTitle::Restart));
}

// The engine delivers both sides of a missile–plane contact unless the first
// one disabled a collider: the outcome is the same whether the plane's own
// reports are handled (first game) or reach nobody (after a declined game).
TEST_F(ContactTest, PhysicalContactWithPlaneHandlingAttachedOrNot) {
  BuildAndPlay(1);
  // The second pass starts from a declined game, where the plane's collision dispatcher has no
  // listener left, so only the missile's side can bring about the same result.
  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE(game);
    EXPECT_EQ(planeCharacter->CollisionDispatcher.Count(), game == 1 ? 1u : 0u);
    // Cleared on each pass so that the death count below covers this game alone.
    bus.lines.clear();
    // Placed 0.6 from the plane and left for the engine to detect in the next frame, unlike the
    // tests that report the contact themselves.
    auto* missile = Missile(engine::Vec3(0, 0, 0.6f));
    Frame();
    EXPECT_TRUE(Dead(missile));
    EXPECT_FALSE(planeCharacter->IsAlive());
    EXPECT_FALSE(gameMode->IsGameStarted);
    // One death for the missile and one for the plane, even when both sides report the contact.
    EXPECT_EQ(bus.Count("CharacterDied"), 2u);
    // Declining goes back to the menu, and the click on play then starts the next game in the same
    // scene.
    ui->DeclineContinueClicked();
    ui->PlayClicked();
  }
}

TEST_F(ContactTest, IgnoredTagsOnTheOtherSide) {
  BuildAndPlay(1);
  for (const char* tag : {"Detector", "PlayerObjects"}) {
    SCOPED_TRACE(tag);
    // The first missile stays alive, so the second one goes to the opposite side, x = -10 instead
    // of 10, to keep the two apart.
    auto* missile = Missile(engine::Vec3(tag[0] == 'D' ? 10.0f : -10.0f, 0, 5));
    auto& other = Make(std::string(tag) + "Volume");
    other.SetTag(tag);
    other.AddComponent<Character>();
    Frame();
    gameMode->OnCollision(missile, &other);
    EXPECT_FALSE(Dead(missile));
    EXPECT_TRUE(other.GetComponent<Character>()->IsAlive());
  }
  // An ignored contact must not even play an effect, besides leaving both characters alive.
  EXPECT_TRUE(effects.kinds.empty());
}

TEST_F(ContactTest, DisabledCharacterTakesNothing) {
  BuildAndPlay(1);
  auto* missile = Missile();
  // The flag shields only the character that carries it: the missile is spared, while the plane
  // still takes the blow and loses its one point of health.
  missile->GetComponent<Character>()->IsCollisionEnabled = false;
  gameMode->OnCollision(plane, missile);
  EXPECT_FALSE(Dead(missile));
  EXPECT_FALSE(planeCharacter->IsAlive());
}

// One row gives the object, who touches it and the plane's starting health, followed by the state
// expected after a single touch. The coin figure is the stored balance afterwards, and
// protectedAfter stands for the plane's collision flag being off.
struct InteractionCase {
  const char* name;
  GameplayObjectType kind;
  bool byPlane;
  int32_t planeHealth;
  // Expected:
  bool returned;
  int32_t coins;
  int32_t planeHealthAfter;
  size_t vibrations;
  bool protectedAfter;
};

class InteractionTest : public ContactTest, public ::testing::WithParamInterface<InteractionCase> {};

TEST_P(InteractionTest, ByPair) {
  const InteractionCase& c = GetParam();
  BuildAndPlay(c.planeHealth);
  auto* obj = Spawn(c.kind, engine::Vec3(2, 0, 0));
  // Away from the object: the call below is the only touch.
  auto* toucher = c.byPlane ? plane : Missile(engine::Vec3(30, 0, 0));
  gameMode->OnInteraction(obj, toucher, obj->GetComponent<Interactable>()->EffectType);

  // Returning is checked in two ways, since the object must both leave the pool's list of spawned
  // objects and be switched off.
  EXPECT_EQ(!IsOut(obj, c.kind), c.returned);
  EXPECT_EQ(!obj->ActiveSelf(), c.returned);
  EXPECT_EQ(GameDataRepository<GameDataKeys>::GetInt(GameDataKeys::Coin), c.coins);
  EXPECT_EQ(planeCharacter->currentHealth, c.planeHealthAfter);
  EXPECT_EQ(Vibrations(), c.vibrations);
  EXPECT_EQ(!planeCharacter->IsCollisionEnabled, c.protectedAfter);
  // A direct return skips the clean-up and its event.
  EXPECT_EQ(bus.Count("ObjectReturnedToPool"), 0u);
  EXPECT_EQ(bus.Count("InteractionCompleted"), c.returned ? 1u : 0u);
  // An object that was touched does not react again.
  EXPECT_EQ(obj->GetComponent<Interactable>()->InteractionEvent.Count(), c.returned ? 0u : 1u);
}

// In PlaneCloud the health goes from 2 to 1, so the plane lives, buzzes once and becomes
// protected. MissileCloud uses up the cloud without affecting the plane. MissileCoin is the row
// where nothing happens: the coin stays out and keeps its listener, so the plane can still collect
// it.
INSTANTIATE_TEST_SUITE_P(
    Pairs, InteractionTest,
    ::testing::Values(
        //                name            kind                          plane  hp  returned coins hp' vib
        //                protected
        InteractionCase{"PlaneCloud", GameplayObjectType::Cloud_1, true, 2, true, 0, 1, 1, true},
        InteractionCase{"MissileCloud", GameplayObjectType::Cloud_1, false, 2, true, 0, 2, 0, false},
        InteractionCase{"PlaneCoin", GameplayObjectType::Coin, true, 1, true, 1, 1, 0, false},
        InteractionCase{"MissileCoin", GameplayObjectType::Coin, false, 1, false, 0, 1, 0, false},
        InteractionCase{"PlaneDefence", GameplayObjectType::Defence, true, 1, true, 0, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, CloudKillsAMissile) {
  BuildAndPlay(1);
  auto* cloud = Spawn(GameplayObjectType::Cloud_1, engine::Vec3(2, 0, 0));
  auto* missile = Missile(engine::Vec3(2, 0, 1));
  gameMode->OnInteraction(cloud, missile, GameplayObjectType::ExplosionEffect);
  EXPECT_TRUE(Dead(missile));
  // The cloud's own model also switches to its deactivated form, besides the harm done to the
  // missile.
  EXPECT_TRUE(cloud->GetComponent<ActiveModel>()->Deactivated->ActiveSelf());
  EXPECT_EQ(bus.Count("CharacterDied Missile"), 1u);
}

TEST_F(ContactTest, CoinRaisesTheBalanceAndPlaysItsSound) {
  BuildAndPlay(1);
  // Starting from 7 shows that the pickup adds one to the stored balance and does not simply set
  // it to 1.
  GameDataRepository<GameDataKeys>::SaveInt(GameDataKeys::Coin, 7);
  bus.lines.clear();
  auto* coin = Spawn(GameplayObjectType::Coin, engine::Vec3(2, 0, 0));
  // Drops the lines left by saving and spawning, because the next comparison is against the
  // complete list of events in order.
  bus.lines.clear();
  gameMode->OnInteraction(coin, plane, GameplayObjectType::CoinPickupEffect);
  EXPECT_EQ(GameDataRepository<GameDataKeys>::GetInt(GameDataKeys::Coin), 8);
  EXPECT_EQ(bus.lines,
            (std::vector<std::string>{"CoinAdded 8", "CoinsCountChanged 8", "InteractionCompleted Coin"}));
  EXPECT_EQ(effects.kinds, std::vector<GameplayObjectType>{GameplayObjectType::CoinPickupEffect});
  EXPECT_EQ(OneShotCount("coin"), 1u);
}

TEST_F(ContactTest, TouchedObjectWithDelayGoesBackLater) {
  BuildAndPlay(1);
  auto* coin = Spawn(GameplayObjectType::Coin, engine::Vec3(2, 0, 0));
  // With a delay the coin remains out straight after the touch. The 0.6 s advance then passes the
  // 0.5 s delay, and this route does raise ObjectReturnedToPool, exactly once.
  coin->GetComponent<SpawnableObject>()->DelayOnFree = 0.5f;
  gameMode->OnInteraction(coin, plane, GameplayObjectType::CoinPickupEffect);
  EXPECT_TRUE(IsOut(coin, GameplayObjectType::Coin));
  Advance(0.6f);
  EXPECT_FALSE(IsOut(coin, GameplayObjectType::Coin));
  EXPECT_EQ(std::count(bus.lines.begin(), bus.lines.end(), "ObjectReturnedToPool Coin"), 1);
}

TEST_F(ContactTest, MissileDeathChainOrder) {
  BuildAndPlay(1);
  auto* missile = Missile();
  auto* collider = missile->GetComponent<engine::Collider>();
  // Heard after the game mode and the spawner.
  struct Probe {
    engine::Collider* collider;
    Character* character;
    RecordingEffects* effects;
    SpawnEnemyController* spawner;
    engine::SceneObject* missile;
    bool heard = false, colliderOn = false, detached = false, exploded = false;
    void OnDied(engine::SceneObject* o) {
      // The event is shared by every character, so deaths other than this missile's are skipped.
      if (o != missile) return;
      heard = true;
      colliderOn = collider->Enabled();
      detached = character->CollisionDispatcher.Empty();
      // Exactly one effect is expected, the one for the death itself, because the damage is dealt
      // without any contact that would add its own.
      exploded = effects->Count(GameplayObjectType::ExplosionEffect) == 1;
    }
  } probe{collider, missile->GetComponent<Character>(), &effects, spawner, missile};
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
      CharacterEvent::CharacterDied, engine::Delegate<engine::SceneObject*>::From<&Probe::OnDied>(&probe));

  // Damage is applied directly and the whole chain runs inside this call, so the probe's notes can
  // be read as soon as it returns.
  missile->GetComponent<Character>()->DealDamage(1);
  ASSERT_TRUE(probe.heard);
  EXPECT_TRUE(probe.colliderOn);  // switched off only after every listener
  EXPECT_TRUE(probe.detached);
  EXPECT_TRUE(probe.exploded);
  EXPECT_FALSE(collider->Enabled());
  auto* model = missile->GetComponent<ActiveModel>();
  EXPECT_FALSE(model->Actived->ActiveSelf());
  EXPECT_TRUE(model->Deactivated->ActiveSelf());
  // No second death.
  missile->GetComponent<Character>()->DealDamage(1);
  EXPECT_EQ(bus.Count("CharacterDied Missile"), 1u);
}

TEST_F(ContactTest, PlaneDyingInACloudEndsTheGameBeforeTheCloudGoesBack) {
  BuildAndPlay(1);
  auto* cloud = Spawn(GameplayObjectType::Cloud_1, engine::Vec3(3, 0, 0));
  struct Probe {
    GameScene* scene;
    GameMode* gameMode;
    engine::SceneObject* cloud;
    // Both start as false, so a handler that is never reached fails the test just as a wrong order
    // would.
    bool cloudOutAtDeath = false, overAtCompleted = false;
    void OnDied(engine::SceneObject*) {
      auto& out = gameMode->PoolsDict.at(GameplayObjectType::Cloud_1).spawnedObjects;
      // Being in the list and being active are both required: the cloud must be untouched by the
      // clean-up while the death is announced.
      cloudOutAtDeath = std::find(out.begin(), out.end(), cloud) != out.end() && cloud->ActiveSelf();
    }
    void OnCompleted(engine::SceneObject*) { overAtCompleted = !gameMode->IsGameStarted; }
  } probe{this, gameMode, cloud};
  using H = engine::Delegate<engine::SceneObject*>;
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
      CharacterEvent::CharacterDied, H::From<&Probe::OnDied>(&probe));
  GameEventsSystem<GameModeEvent, engine::SceneObject*>::Instance().Subscribe(
      GameModeEvent::InteractionCompleted, H::From<&Probe::OnCompleted>(&probe));
  // One call covers the whole chain: the plane's only point is lost, the death event ends the game
  // while the cloud is still out, the completion event finds the game over, and the cloud is back
  // in its pool on return.
  gameMode->OnInteraction(cloud, plane, GameplayObjectType::ExplosionEffect);
  EXPECT_TRUE(probe.cloudOutAtDeath);
  EXPECT_TRUE(probe.overAtCompleted);
  EXPECT_FALSE(IsOut(cloud, GameplayObjectType::Cloud_1));
  // Either half is enough, since a dead plane does not need its collision flag off.
  EXPECT_TRUE(planeCharacter->IsCollisionEnabled == false || !planeCharacter->IsAlive());
  EXPECT_EQ(planeCharacter->CollisionDispatcher.Count(), 0u);  // detached at its death
}

TEST_F(ContactTest, ProtectionAfterACloudHitEnds) {
  BuildAndPlay(2);
  auto* cloud = Spawn(GameplayObjectType::Cloud_1, engine::Vec3(2, 0, 0));
  // The cloud takes health from 2 to 1 and opens the protection window that the next missile runs
  // into.
  gameMode->OnInteraction(cloud, plane, GameplayObjectType::ExplosionEffect);
  auto* missile = Missile();
  gameMode->OnCollision(missile, plane);
  EXPECT_EQ(planeCharacter->currentHealth, 1);  // protected
  // Just past the 3 s window, so the flag must be on again.
  Advance(3.05f);
  EXPECT_TRUE(planeCharacter->IsCollisionEnabled);
  gameMode->OnCollision(missile, plane);  // the missile died on the first blow
  // A fresh missile is needed for the final blow, which takes the plane from 1 to 0 now that
  // nothing shields it.
  auto* another = Missile(engine::Vec3(9, 0, 9));
  gameMode->OnCollision(another, plane);
  EXPECT_FALSE(planeCharacter->IsAlive());
}

/// Clouds met while the plane is protected (after a cloud hit or a
/// continue): no damage, no buzz, and the protection ends when it was going
/// to; the cloud itself still plays its effect and goes back.
struct ProtectedCloudCase {
  const char* name;
  int32_t health;
  bool protectedByContinue;  // else by a first cloud
  int clouds;                // met while protected, 0.5 s apart
};

class ProtectedCloudTest : public ContactTest, public ::testing::WithParamInterface<ProtectedCloudCase> {};

TEST_P(ProtectedCloudTest, NoHurtNoBuzzNoRestart) {
  const ProtectedCloudCase& c = GetParam();
  BuildAndPlay(c.health);
  // Vibration is switched on so that a missing buzz can only come from the protection and not from
  // the setting.
  ui->VibroEnabled = true;
  if (c.protectedByContinue) {
    // Starts the 3 s window directly, without playing through a death and a continue.
    gameMode->StartRoutine(gameMode->Immortality(planeCharacter, 3.0f));
  } else {
    auto* first = Spawn(GameplayObjectType::Cloud_1, engine::Vec3(2, 0, 0));
    gameMode->OnInteraction(first, plane, GameplayObjectType::ExplosionEffect);
  }
  // Read after the first cloud, so its own hit is part of the baseline: a start of 3 gives 2 here,
  // and the later clouds must leave it at 2.
  const int32_t health = planeCharacter->currentHealth;
  const size_t vibrations = Vibrations();
  ASSERT_FALSE(planeCharacter->IsCollisionEnabled);
  for (int i = 0; i < c.clouds; ++i) {
    Advance(0.5f);
    auto* cloud = Spawn(GameplayObjectType::Cloud_1, engine::Vec3(2, 0, 0));
    // Remembering the count lets each cloud prove its own effect, whatever earlier ones added.
    const size_t cloudEffects = effects.kinds.size();
    gameMode->OnInteraction(cloud, plane, GameplayObjectType::ExplosionEffect);
    EXPECT_GT(effects.kinds.size(), cloudEffects);            // the cloud still plays its effect
    EXPECT_FALSE(IsOut(cloud, GameplayObjectType::Cloud_1));  // and goes back
  }
  EXPECT_EQ(planeCharacter->currentHealth, health);
  EXPECT_EQ(Vibrations(), vibrations);
  // The protection ends 3 s after it began, not 3 s after the last cloud.
  Advance(3.1f - 0.5f * static_cast<float>(c.clouds));
  // Five clouds use 2.5 s and the last advance adds 0.6 s, 3.1 s in total. Had the last cloud
  // restarted the window, it would run until 5.5 s and the flag would still be off.
  EXPECT_TRUE(planeCharacter->IsCollisionEnabled);
}

INSTANTIATE_TEST_SUITE_P(Protected, ProtectedCloudTest,
                         ::testing::Values(ProtectedCloudCase{"OneCloudAfterACloudHit", 3, false, 1},
                                           ProtectedCloudCase{"ARunOfCloudsAfterACloudHit", 3, false, 5},
                                           ProtectedCloudCase{"OneCloudAfterAContinue", 1, true, 1},
                                           ProtectedCloudCase{"ARunOfCloudsAfterAContinue", 2, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
  engine::Vec3 at;
  float volume;
};

class VolumeTest : public ContactTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, ByDistanceFromThePlane) {
  BuildAndPlay(1);
  // Moving the plane off the origin makes sure that distance is measured from the plane and not
  // from the centre of the world.
  plane->GetTransform().SetPosition(engine::Vec3(3, 0, -4));
  auto& probe = Make("Probe");
  probe.GetTransform().SetPosition(engine::Vec3(3, 0, -4) + GetParam().at);
  EXPECT_NEAR(gameMode->GetSoundVolumeScale(&probe), GetParam().volume, 1e-5f);
}

// From the plane out to 20 units the rows fit 1 - d / 20: 10 units give 0.5 and 20 give 0.
// Negative offsets and the z axis are included, as direction must not matter.
INSTANTIATE_TEST_SUITE_P(Distances, VolumeTest,
                         ::testing::Values(VolumeCase{{0, 0, 0}, 1.0f}, VolumeCase{{10, 0, 0}, 0.5f},
                                           VolumeCase{{0, 0, -20}, 0.0f}, VolumeCase{{-20, 0, 0}, 0.0f},
                                           VolumeCase{{0, 0, 50}, 0.6f}, VolumeCase{{0, 0, 40}, 0.3f}));

TEST_F(ContactTest, SilentAtTheThreshold) {
  BuildAndPlay(1);
  auto* a = Missile(engine::Vec3(20, 0, 0));
  auto* b = Missile(engine::Vec3(21, 0, 0));
  // The reporting missile is exactly 20 units from the plane, where the volume reaches 0, and then
  // the explosion sound is not played at all.
  gameMode->OnCollision(a, b);
  EXPECT_EQ(OneShotCount("explosion"), 0u);
  auto* coin = Spawn(GameplayObjectType::Coin, engine::Vec3(-20, 0, 0));
  // The coin is just as far away, but its sound is still started, only with a volume of 0. The two
  // kinds of sound treat the threshold differently.
  gameMode->OnInteraction(coin, plane, GameplayObjectType::CoinPickupEffect);
  ASSERT_EQ(OneShotCount("coin"), 1u);
  EXPECT_EQ(OneShots().back().second, 0.0f);
}

}  // namespace
}  // namespace contrail::test
