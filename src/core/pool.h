// SPDX-License-Identifier: MIT
#pragma once
/// A pool of clones of one template object: hands out free clones first
/// returned, first reused, and grows by one clone when asked while empty.
///
/// The pool does not own its objects (the scene does); it never destroys one
/// except through Clear. It allocates only when it grows past what it has held.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
}

namespace contrail {

class Pool {
 public:
  /// An empty pool of clones of `prefab` (a template, or any scene object).
  explicit Pool(engine::SceneObject* prefab);
  /// As above, with `count` clones made now, inactive and free.
  Pool(engine::SceneObject* prefab, int count);

  /// Objects handed out and not yet returned.
  int SpawnedCount() const;

  /// The free object returned longest ago, activated; or, when none is free, a
  /// new clone left in the template's own active state.
  engine::SceneObject* Obtain();
  /// Takes `free` back: listed once among the free objects, deactivated, and
  /// no longer handed out. An object this pool never made joins it. Null is
  /// ignored.
  void Free(engine::SceneObject* free);
  /// Takes back every handed-out object, in hand-out order.
  void PullBackSpawnedObjects();
  /// Orders the free objects by their making, so that what is handed out next
  /// no longer depends on the order they came back in.
  void SortFreeByAge();
  /// Destroys every free object, last returned first; handed-out ones stay.
  void Clear();

  /// Clones made by every pool of the calling thread so far: a rise between two
  /// moments means some pool grew in between (the benchmarks tell growth
  /// apart from the steady state by it).
  static uint64_t ClonesMade() { return clonesMade_; }

  engine::SceneObject* prefab = nullptr;
  std::vector<engine::SceneObject*> spawnedObjects;
  std::vector<engine::SceneObject*> freeObjects;

 private:
  engine::SceneObject* Clone() const;
  /// Room in both lists for `objects` objects and a few more.
  void KeepRoomFor(size_t objects);

  static inline thread_local uint64_t clonesMade_ = 0;
};

}  // namespace contrail
