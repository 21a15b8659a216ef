// SPDX-License-Identifier: MIT
#include "app/replay_state.h"

#include <cstring>

#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "missiles/spawn_enemy_controller.h"
#include "world/obstacles_controller.h"

namespace contrail::app {

namespace {

// Folds a running game's values into one 64-bit FNV-1a digest. GameStateHash feeds a Hasher in a
// fixed order (mode, plane, missiles, obstacles, random generator), and each helper ends in Bytes,
// so changing the order or width of a value changes the result. Scene parts that are null add
// nothing.
struct Hasher {
  uint64_t h = 0xCBF29CE484222325ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001B3ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    // Hashes the raw bytes, so T must be a plain value without padding or pointers. Equality is
    // bitwise: 0.0f and -0.0f hash differently.
    Bytes(&v, sizeof v);
  }
  void Vec(const engine::Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Transform(const engine::SceneObject& o) {
    Vec(o.GetTransform().Position());
    const engine::Quat q = o.GetTransform().Rotation();
    Add(q.w);
    Add(q.x);
    Add(q.y);
    Add(q.z);
  }
};

}  // namespace

uint64_t GameStateHash(engine::Runtime& runtime, const content::GameScene& scene) {
  Hasher h;
  if (scene.gameMode) {
    h.Add(scene.gameMode->SurviveTime);
    h.Add(scene.gameMode->CoinsThisGame());
    h.Add(scene.gameMode->IsGameStarted);
  }
  if (scene.plane) {
    h.Transform(*scene.plane);
    h.Add(scene.plane->ActiveSelf());
    if (auto* c = scene.plane->GetComponent<Character>()) h.Add(c->currentHealth);
  }
  if (scene.spawner) {
    // The count goes in ahead of the transforms, narrowed to 32 bits so that the width of size_t
    // does not matter.
    const uint32_t n = static_cast<uint32_t>(scene.spawner->spawnedObjects.size());
    h.Add(n);
    for (const engine::SceneObject* m : scene.spawner->spawnedObjects) h.Transform(*m);
  }
  if (scene.obstacles) {
    for (const engine::SceneObject* o : scene.obstacles->SpawnedObstacles())
      h.Vec(o->GetTransform().Position());
  }
  h.Add(runtime.GetRandom().StateDigest());
  return h.h;
}

}  // namespace contrail::app
