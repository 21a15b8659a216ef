// SPDX-License-Identifier: MIT
#include "ui/populate_grid.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace contrail {

void PopulateGrid::OnStart() {
  if (!cardPrefab) {
    engine::LogError("PopulateGrid on {}: cardPrefab is not set", Object().Name());
    return;
  }
  // A card that holds the grid would be cloned into itself, growing with every copy.
  for (const engine::SceneObject* o = &Object(); o; o = o->Parent()) {
    if (o == cardPrefab) {
      engine::LogError("PopulateGrid on {}: cardPrefab {} contains the grid", Object().Name(),
                       cardPrefab->Name());
      return;
    }
  }
  engine::Scene& scene = Object().GetScene();
  for (int32_t i = 0; i < cardNumber; ++i) scene.Instantiate(*cardPrefab, &Object());
}

}  // namespace contrail
