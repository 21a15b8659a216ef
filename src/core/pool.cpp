// SPDX-License-Identifier: MIT
#include "core/pool.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace contrail {

namespace {
// Room for a few objects beyond those made in advance, so that the first
// games' small bursts do not reallocate.
constexpr size_t kSpareCapacity = 4;
}  // namespace

Pool::Pool(engine::SceneObject* prefab) : prefab(prefab) {
  spawnedObjects.reserve(kSpareCapacity);
  freeObjects.reserve(kSpareCapacity);
}

Pool::Pool(engine::SceneObject* prefab, int count) : Pool(prefab) {
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  spawnedObjects.reserve(n + kSpareCapacity);
  freeObjects.reserve(n + kSpareCapacity);
  for (size_t i = 0; i < n; ++i) {
    engine::SceneObject* clone = Clone();
    if (clone == nullptr) return;
    clone->SetActive(false);
    freeObjects.push_back(clone);
  }
}

int Pool::SpawnedCount() const { return static_cast<int>(spawnedObjects.size()); }

engine::SceneObject* Pool::Obtain() {
  if (freeObjects.empty()) {
    engine::SceneObject* clone = Clone();
    if (clone != nullptr) {
      spawnedObjects.push_back(clone);
      // Either list may come to hold every object: make the room now, while
      // growing, rather than when they all come back.
      KeepRoomFor(spawnedObjects.size());
    }
    return clone;
  }
  engine::SceneObject* obj = freeObjects.front();
  obj->SetActive(true);
  spawnedObjects.push_back(obj);
  // Activation may run hooks that return objects; take out this one wherever it now is.
  auto it = std::find(freeObjects.begin(), freeObjects.end(), obj);
  if (it != freeObjects.end()) freeObjects.erase(it);
  return obj;
}

void Pool::SortFreeByAge() {
  std::sort(freeObjects.begin(), freeObjects.end(),
            [](const engine::SceneObject* a, const engine::SceneObject* b) { return a->Id() < b->Id(); });
}

void Pool::Free(engine::SceneObject* free) {
  if (free == nullptr) return;
  if (std::find(freeObjects.begin(), freeObjects.end(), free) == freeObjects.end()) {
    freeObjects.push_back(free);
  }
  free->SetActive(false);
  auto it = std::find(spawnedObjects.begin(), spawnedObjects.end(), free);
  if (it != spawnedObjects.end()) spawnedObjects.erase(it);
}

void Pool::PullBackSpawnedObjects() {
  // Free takes the front element out each time, so this walks in hand-out order.
  while (!spawnedObjects.empty()) Free(spawnedObjects.front());
}

void Pool::Clear() {
  while (!freeObjects.empty()) {
    engine::SceneObject* obj = freeObjects.back();
    freeObjects.pop_back();
    if (obj != nullptr && !obj->IsDestroyed()) obj->GetScene().Destroy(*obj);
  }
}

void Pool::KeepRoomFor(size_t objects) {
  const size_t wanted = objects + kSpareCapacity;
  for (auto* list : {&spawnedObjects, &freeObjects})
    if (list->capacity() < wanted) list->reserve(std::max(wanted, 2 * list->capacity()));
}

engine::SceneObject* Pool::Clone() const {
  if (prefab == nullptr) {
    engine::LogError("Pool has no prefab to clone!");
    return nullptr;
  }
  ++clonesMade_;
  return &engine::Runtime::Get().GetScene().Instantiate(*prefab);
}

}  // namespace contrail
