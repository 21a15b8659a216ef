// SPDX-License-Identifier: MIT
#include "app/store_state.h"

#include "app/json_line.h"
#include "core/game_data_keys.h"
#include "store/platform_skin_controller.h"
#include "store/skin_data.h"
#include "store/skin_holder.h"
#include "store/store_item.h"
#include "store/strore_controller.h"

namespace contrail::app {

// Turns the store's cells and the plane's current skin into text for a trace line. Both functions
// accept a scene that lacks these parts: no store gives an empty array, and no skin gives an empty
// name.
std::string StoreCellsJson(const content::GameScene& scene) {
  std::string out = "[";
  if (scene.store) {
    bool first = true;
    for (const StoreItem* item : scene.store->StoreItems()) {
      JsonLine cell;
      // A cell whose skin is owned is selectable (it shows its toggle).
      cell.Int("price", item->BillingInfo.Price)
          .Bool("owned", item->IsSeletable())
          .Bool("selected", item->IsSelected());
      if (!first) out += ",";
      first = false;
      out += cell.Done();
    }
  }
  return out + "]";
}

std::string CurrentSkinName(const content::GameScene& scene) {
  if (!scene.planeSkin || !scene.planeSkin->skinHolder) return "";
  // The holder may have no current skin, so its result is tested before the key is read; all three
  // gaps, controller, holder and skin, end in the same empty name.
  const SkinData* skin = scene.planeSkin->skinHolder->CurrentSkinData();
  return skin ? ToString(skin->MeshData.dataKey) : "";
}

}  // namespace contrail::app
