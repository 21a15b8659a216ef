// SPDX-License-Identifier: MIT
#include "content/store_cell_names.h"

#include "engine/scene_object.h"
#include "store/store_item.h"
#include "store/strore_controller.h"

namespace contrail::content {

// Renames each cell's object to the prefix plus its index in StoreItems(), so numbering starts at
// 0; without a store nothing is renamed.
void StoreCellNames::OnStart() {
  if (!store) return;
  const auto& cells = store->StoreItems();
  for (size_t i = 0; i < cells.size(); ++i) cells[i]->Object().SetName(prefix + std::to_string(i));
}

}  // namespace contrail::content
