// SPDX-License-Identifier: MIT
#include "store/store_item.h"

#include <fmt/format.h>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/text.h"

namespace contrail {

namespace {
// Switches the parts of one store cell between its for-sale and owned looks and writes its price.
// Parts are shown or hidden through the scene object that carries them, and a part that is not set
// is skipped.
void SetObjectActive(engine::Component* part, bool active) {
  if (part != nullptr) part->Object().SetActive(active);
}
}  // namespace

void StoreItem::SetSelectable(bool isSelectable) {
  _isSelectable = isSelectable;
  if (!isSelectable) return;
  SetObjectActive(buyButton, false);
  SetObjectActive(toggleBtn, true);
  // Hides the mark without changing _isSelected, so a caller that wants the cell chosen must call
  // SetSelected afterwards.
  SetObjectActive(checkedImage, false);
}

void StoreItem::SetSelected(bool isSelected) {
  _isSelected = isSelected;
  SetObjectActive(checkedImage, isSelected);
}

void StoreItem::SetPrice(int32_t price) {
  if (buttonText == nullptr) {
    engine::LogError("StoreItem on {} has no buttonText for its price", Object().Name());
    return;
  }
  // The first slot is where a currency sign would go; the store shows none.
  buttonText->text = fmt::format("{0}{1}", "", price);
}

}  // namespace contrail
