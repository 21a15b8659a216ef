// SPDX-License-Identifier: MIT
#include "content/store_cell_action.h"

#include "engine/button.h"
#include "engine/scene_object.h"

namespace contrail::content {

// Passes a tap on to a single button: the buy button is tried first, so it wins when both are
// active.
void StoreCellAction::Run() {
  if (buyButton && buyButton->Object().ActiveSelf()) {
    buyButton->Click();
  } else if (toggleBtn && toggleBtn->Object().ActiveSelf()) {
    toggleBtn->Click();
  }
}

}  // namespace contrail::content
