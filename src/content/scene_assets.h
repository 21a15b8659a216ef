// SPDX-License-Identifier: MIT
#pragma once
/// Keeps the scene's data assets (the skins, the skin catalogue, the billing
/// list) alive for as long as the scene: behaviours point at them and never
/// own them.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "store/billing_info_data.h"
#include "store/skin_data.h"
#include "store/skins_data.h"

namespace contrail::content {

/// Sits on the scene's first object, so it is freed after every behaviour
/// that points into it. A copy shares the same assets.
class SceneAssets final : public engine::Component {
 public:
  struct Store {
    std::vector<std::unique_ptr<SkinData>> skins;
    SkinsData catalogue;
    BillingInfoData billing;
  };

  SceneAssets() : store_(std::make_shared<Store>()) {}

  Store& Assets() { return *store_; }
  const Store& Assets() const { return *store_; }

  /// The skin asset of `key`, or null.
  SkinData* SkinFor(GameDataKeys key) const {
    for (const auto& s : store_->skins)
      if (s->MeshData.dataKey == key) return s.get();
    return nullptr;
  }

 private:
  std::shared_ptr<Store> store_;

  ENGINE_COMPONENT(SceneAssets)
};

}  // namespace contrail::content
