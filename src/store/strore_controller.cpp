// SPDX-License-Identifier: MIT
#include "store/strore_controller.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/enum_traits.h"
#include "core/game_events_system.h"
#include "engine/button.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "store/billing_info_data.h"
#include "store/platform_skin_controller.h"
#include "store/skin_data.h"
#include "store/skin_holder.h"
#include "store/skins_data.h"
#include "store/store_item.h"
#include "store/store_repository.h"

namespace contrail {

namespace {
using Repository = GameDataRepository<GameDataKeys>;
using FreeSkinChannel = GameEventsSystem<StoreEvents, SkinData*>;
}  // namespace

// Builds the store's cells from the billing list, routes taps to StoreRepository and moves the
// check mark to the chosen cell. At start the default skins are granted, the stored position is
// read, the cells are built and one is highlighted, in that order; later changes come from taps
// and free-skin events. One index ties this together: an entry's place in the billing list is also
// its cell in _storeItems and the position stored with a purchase.
BillingInfo StroreController::GetBillingInfoFor(GameDataKeys key) const {
  const int32_t index = GetIndexFor(key);
  if (index < 0) return {};
  return _billingData->BillingData[static_cast<size_t>(index)];
}

// Returns the first entry sold under the key, passing over entries without a skin. The result -1
// stands for both a missing list and a key that is not on sale, so callers test it before
// indexing.
int32_t StroreController::GetIndexFor(GameDataKeys key) const {
  if (_billingData == nullptr) return -1;
  const auto& list = _billingData->BillingData;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].SkinData != nullptr && list[i].SkinData->MeshData.dataKey == key)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Stricter than GrantDefaultSkins, which logs and skips the same two faults: here the first one
// found throws, naming its index in the list.
void StroreController::ValidateDefaultSkins() const {
  for (size_t i = 0; i < defaultStoreSkins.size(); ++i) {
    const SkinData* skin = defaultStoreSkins[i];
    if (skin == nullptr) {
      throw std::invalid_argument("StroreController.defaultStoreSkins[" + std::to_string(i) +
                                  "]: no skin set");
    }
    if (GetIndexFor(skin->MeshData.dataKey) < 0) {
      throw std::invalid_argument("StroreController.defaultStoreSkins[" + std::to_string(i) + "]: skin " +
                                  EnumKeyText(skin->MeshData.dataKey) + " has no entry in BillingData");
    }
  }
}

void StroreController::OnCreate() {
  FreeSkinChannel::Instance().Subscribe(
      StoreEvents::FreeSkinGiven, FreeSkinChannel::Handler::From<&StroreController::OnFreeSkinGiven>(this));
  subscribed_ = true;
}

void StroreController::OnDestroy() {
  // The store lives as long as the game; this only keeps a torn-down store
  // from being called through the bus.
  if (!subscribed_) return;
  FreeSkinChannel::Instance().UnSubscribe(
      StoreEvents::FreeSkinGiven, FreeSkinChannel::Handler::From<&StroreController::OnFreeSkinGiven>(this));
  subscribed_ = false;
}

void StroreController::OnStart() {
  GrantDefaultSkins();

  // With 5 cells, a stored position of 9 is clamped to 5, which highlights nothing, and the scroll
  // starts on page 4. With no cells both values are 0.
  const int32_t cellCount =
      _billingData != nullptr ? static_cast<int32_t>(_billingData->BillingData.size()) : 0;
  // Read after the grant, so a default skin just granted is the one highlighted.
  // One past the last cell is allowed through and highlights nothing.
  const int32_t position =
      std::clamp(Repository::GetInt(GameDataKeys::PurchasedItemInStorePosition), int32_t{0}, cellCount);

  BuildCells();
  // Must follow BuildCells, because the position is looked up in _storeItems.
  SelectStoreItem(position);

  if (scroll != nullptr) {
    // One past the last cell starts the view on the last cell.
    scroll->startingPage = std::clamp(position, int32_t{0}, std::max(cellCount - 1, int32_t{0}));
  }
}

void StroreController::GrantDefaultSkins() {
  // Each successful purchase stores its own position, so of several defaults granted in one run
  // the last one bought ends up highlighted.
  for (SkinData* skin : defaultStoreSkins) {
    if (skin == nullptr) {
      engine::LogError("StroreController: a default store skin is not set");
      continue;
    }
    const GameDataKeys key = skin->MeshData.dataKey;
    // Owned skins must be skipped: BuyItemWithInfo would treat them as chosen again and replace
    // the player's selection at every start.
    if (Repository::GetBool(key)) continue;
    const int32_t index = GetIndexFor(key);
    if (index < 0) {
      engine::LogError("StroreController: default skin {} has no entry in the billing list",
                       EnumKeyText(key));
      continue;
    }
    // The ordinary purchase: it costs the entry's price and may be refused.
    StoreRepository::BuyItemWithInfo(GetBillingInfoFor(key), index);
  }
}

void StroreController::BuildCells() {
  if (_billingData == nullptr || _billingData->BillingData.empty()) return;
  if (StoreItemPrefab == nullptr || scroll == nullptr) {
    engine::LogError("StroreController on {}: no {} to build the cells with", Object().Name(),
                     StoreItemPrefab == nullptr ? "StoreItemPrefab" : "scroll");
    return;
  }
  engine::Scene& scene = Object().GetScene();
  for (const BillingInfo& entry : _billingData->BillingData) {
    engine::SceneObject& clone = scene.Instantiate(*StoreItemPrefab);
    StoreItem* item = clone.GetComponent<StoreItem>();
    if (item == nullptr) item = clone.GetComponentInChildren<StoreItem>(true);
    if (item == nullptr) {
      // Every clone would be the same, and cells must line up with positions.
      engine::LogError("StroreController: StoreItemPrefab {} has no StoreItem", StoreItemPrefab->Name());
      scene.Destroy(clone);
      return;
    }
    scroll->AddPage(clone);
    // The cell has to be in the list before SetupStoreItem runs, which finds the cell's index by
    // searching for it.
    _storeItems.push_back(item);

    item->BillingInfo = entry;
    item->SetPrice(entry.Price);
    SetSkin(entry, *item);
    SetupSelectable(entry, *item);
    SetupStoreItem(entry, *item);
  }
}

void StroreController::SetSkin(const BillingInfo& billingInfo, StoreItem& storeItem) {
  if (billingInfo.SkinData == nullptr) return;
  // The mesh comes from the catalogue's skin with the same key, not from the entry's own pointer;
  // a key missing there leaves the preview as the template has it.
  const SkinData* found =
      PlatformSkinController::GetMeshForDataKey(_skinsData, billingInfo.SkinData->MeshData.dataKey);
  if (found == nullptr) return;
  if (SkinHolder* holder = storeItem.Platform()) {
    holder->UpdateSkin(found->MeshData.meshesInfo);
  } else {
    engine::LogError("StoreItem on {} has no platform to preview its skin", storeItem.Object().Name());
  }
}

void StroreController::SetupSelectable(const BillingInfo& billingInfo, StoreItem& storeItem) {
  if (billingInfo.SkinData == nullptr) return;
  // Only the owned case needs work, since a new cell already has the template's for-sale look.
  if (Repository::GetBool(billingInfo.SkinData->MeshData.dataKey)) storeItem.SetSelectable(true);
}

void StroreController::SetupStoreItem(const BillingInfo& billingInfo, StoreItem& storeItem) {
  const auto found = std::find(_storeItems.begin(), _storeItems.end(), &storeItem);
  const int32_t index = static_cast<int32_t>(found - _storeItems.begin());
  // Built once per cell at the store's start; a tap allocates nothing.
  const auto action =
      engine::Delegate<>::FromCallable([this, entry = billingInfo, index]() { OnCellClicked(entry, index); });
  // Both buttons share one action because BuyItemWithInfo tells the cases apart itself: it charges
  // for a skin not yet owned and merely chooses an owned one. The entry is captured by value, so
  // the tap uses the price the cell was built with.
  if (engine::Button* toggle = storeItem.ToggleBtn()) toggle->onClick.Add(action);
  if (engine::Button* buy = storeItem.GetBuyButton()) buy->onClick.Add(action);
}

void StroreController::OnCellClicked(const BillingInfo& entry, int32_t index) {
  // A refused purchase ends here, before any cell changes or the selection is announced.
  if (!StoreRepository::BuyItemWithInfo(entry, index)) return;
  // Logged for a mere choice of an owned skin as well.
  engine::LogInfo("bought {0}", entry.Price);
  GameEventsSystem<StoreEvents, int32_t>::Instance().Raise(StoreEvents::StorePositionSelected, index);
  if (index < 0 || static_cast<size_t>(index) >= _storeItems.size()) return;
  StoreItem* item = _storeItems[static_cast<size_t>(index)];
  // Comes before the selection because SetSelectable hides the check mark, which SelectStoreItem
  // then shows.
  item->SetSelectable(true);
  SelectStoreItem(item);
}

// Clears the mark on the owned cells, then marks the cell at the given position. A position
// outside the list, such as -1, only clears, and currentlySelected keeps its earlier value.
void StroreController::SelectStoreItem(int32_t purchasedItemPosition) {
  for (StoreItem* item : _storeItems) {
    if (item->IsSeletable()) item->SetSelected(false);
  }
  if (0 <= purchasedItemPosition && static_cast<size_t>(purchasedItemPosition) < _storeItems.size()) {
    StoreItem* item = _storeItems[static_cast<size_t>(purchasedItemPosition)];
    item->SetSelected(true);
    currentlySelected = item;
  }
}

void StroreController::SelectStoreItem(StoreItem* Item) {
  const auto found = std::find(_storeItems.begin(), _storeItems.end(), Item);
  // A cell that is not in the list becomes -1, so the call clears the marks and selects nothing.
  SelectStoreItem(found == _storeItems.end() ? -1 : static_cast<int32_t>(found - _storeItems.begin()));
}

void StroreController::OnFreeSkinGiven(SkinData* skin) {
  if (skin == nullptr) {
    engine::LogError("StroreController: FreeSkinGiven without a skin");
    return;
  }
  const GameDataKeys key = skin->MeshData.dataKey;
  // Ownership is stored before any cell is looked for, so a skin that has no cell, or is given
  // before the cells are built, still counts as owned. BuildCells reads this flag later through
  // SetupSelectable.
  Repository::SaveBool(key, true);
  engine::Runtime::Get().GetPreferences().RequestDurableSave();
  for (StoreItem* item : _storeItems) {
    const SkinData* sold = item->BillingInfo.SkinData;
    if (sold != nullptr && sold->MeshData.dataKey == key) {
      item->SetSelectable(true);
      SelectStoreItem(item);
      // Stops at the first cell with the key, the same one GetIndexFor would pick if a key
      // occurred twice.
      return;
    }
  }
}

}  // namespace contrail
