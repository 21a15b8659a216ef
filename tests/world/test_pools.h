// SPDX-License-Identifier: MIT
#pragma once
/// A stand-in for the game mode's pools in scenes that have no game mode: one
/// pool per kind, objects handed out active with their colliders on, and
/// taken back only while they are out.

#include <algorithm>
#include <map>
#include <vector>

#include "core/gameplay_object_type.h"
#include "core/pool.h"
#include "core/spawnable_object.h"
#include "engine/collider.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "world/spawnable_source.h"

namespace contrail::testing {

class TestPools final : public SpawnableSource {
 public:
  explicit TestPools(engine::Scene& scene) : scene_(scene) {}

  /// A template of `type` with a unit sphere collider, marked with its kind
  /// unless `marked` is false (a broken template); returned for tuning.
  engine::SceneObject& AddKind(GameplayObjectType type, bool marked = true) {
    engine::SceneObject& t = scene_.CreateTemplate(ToString(type));
    if (marked) t.AddComponent<SpawnableObject>().type = type;
    t.AddComponent<engine::SphereCollider>().radius = 0.5f;
    templates_[type] = &t;
    return t;
  }

  engine::SceneObject* ObtainSpawnable(GameplayObjectType type) override {
    Pool* pool = Find(type);
    if (!pool) return nullptr;
    engine::SceneObject* obj = pool->Obtain();
    obj->SetActive(true);
    for (auto* c : obj->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(true);
    ++obtained;
    return obj;
  }

  void FreeSpawnable(engine::SceneObject* obj) override {
    if (!obj) return;
    auto* spawnable = obj->GetComponent<SpawnableObject>();
    if (!spawnable) return;
    Pool* pool = Find(spawnable->type);
    if (!pool) return;
    auto& out = pool->spawnedObjects;
    if (std::find(out.begin(), out.end(), obj) == out.end()) return;
    for (auto* c : obj->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
    pool->Free(obj);
    ++freed;
  }

  Pool& PoolOf(GameplayObjectType type) { return *Find(type); }

  int obtained = 0;
  int freed = 0;

 private:
  /// The kind's pool, made with two clones on first use so that a template
  /// finished after AddKind is cloned whole.
  Pool* Find(GameplayObjectType type) {
    auto it = pools_.find(type);
    if (it != pools_.end()) return &it->second;
    auto t = templates_.find(type);
    if (t == templates_.end()) return nullptr;
    return &pools_.emplace(type, Pool(t->second, 2)).first->second;
  }

  engine::Scene& scene_;
  std::map<GameplayObjectType, engine::SceneObject*> templates_;
  std::map<GameplayObjectType, Pool> pools_;
};

}  // namespace contrail::testing
