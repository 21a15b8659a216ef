// SPDX-License-Identifier: MIT
#pragma once
/// The store screen: grants the default skins at its start, builds one cell
/// per billing entry into the snapping scroll view, highlights the cell of the
/// last chosen skin, and buys or chooses a skin when its cell is tapped.
///
/// Its start hook grants the default skins, so the store's object is meant to
/// be active when the scene loads: the grant then happens at launch, not when
/// the store is first opened.

#include <cstdint>
#include <vector>

#include "core/game_data_keys.h"
#include "core/game_data_repository.h"
#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "store/billing_info.h"

namespace engine {
class ScrollSnap;
class SceneObject;
}  // namespace engine

namespace contrail {

class BillingInfoData;
class SkinsData;
class SkinData;
class StoreItem;

class StroreController : public engine::Behaviour {
 public:
  /// Designer flag; not read.
  bool isDebug = false;
  /// The billing list; position i is cell i. Not owned.
  BillingInfoData* _billingData = nullptr;
  /// The skin catalogue that dresses the previews. Not owned.
  SkinsData* _skinsData = nullptr;
  /// Receives the cells as pages.
  engine::ScrollSnap* scroll = nullptr;
  /// The cell template, cloned once per billing entry.
  engine::SceneObject* StoreItemPrefab = nullptr;
  /// Skins every player owns; each needs an entry in the billing list.
  std::vector<SkinData*> defaultStoreSkins;
  /// The cell highlighted last; null at first.
  StoreItem* currentlySelected = nullptr;

  /// The first billing entry selling the skin of `key`; an empty record when none.
  contrail::BillingInfo GetBillingInfoFor(GameDataKeys key) const;
  /// The store position of that entry; -1 when none.
  int32_t GetIndexFor(GameDataKeys key) const;

  /// Throws std::invalid_argument naming the first default skin that is not
  /// set or has no billing entry (the scene's loader calls it on its data).
  void ValidateDefaultSkins() const;

  // Steps of building one cell.
  /// Dresses the preview in the entry's skin; a skin missing from the
  /// catalogue leaves the template's mesh.
  void SetSkin(const contrail::BillingInfo& billingInfo, StoreItem& storeItem);
  /// Shows an owned skin's cell as owned.
  void SetupSelectable(const contrail::BillingInfo& billingInfo, StoreItem& storeItem);
  /// Makes both of the cell's buttons run the cell action.
  void SetupStoreItem(const contrail::BillingInfo& billingInfo, StoreItem& storeItem);

  /// Clears the check mark of every owned cell, then highlights cell
  /// `purchasedItemPosition` when there is one (owned or not).
  void SelectStoreItem(int32_t purchasedItemPosition);
  /// The same for a cell of this store; a cell that is not one of them
  /// leaves nothing highlighted.
  void SelectStoreItem(StoreItem* Item);

  /// The cells in billing order, as built by the start hook.
  const std::vector<StoreItem*>& StoreItems() const { return _storeItems; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(scroll);
    v(StoreItemPrefab);
    v(currentlySelected);
    v(_storeItems);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  /// A skin given for free: owned and highlighted in the store, while the plane
  /// keeps its skin until the player taps the cell.
  void OnFreeSkinGiven(SkinData* skin);
  /// What a tap on either button of cell `index` does.
  void OnCellClicked(const contrail::BillingInfo& entry, int32_t index);
  void GrantDefaultSkins();
  void BuildCells();

  // The store goes through the repository's static operations; kept for the scene's shape.
  [[maybe_unused]] GameDataRepository<GameDataKeys> _dataRepository;
  std::vector<StoreItem*> _storeItems;
  bool subscribed_ = false;

  ENGINE_COMPONENT(StroreController)
};

}  // namespace contrail
