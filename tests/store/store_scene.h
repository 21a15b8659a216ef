// SPDX-License-Identifier: MIT
#pragma once
/// Skins, a catalogue, a billing list, a cell template and a store, built by
/// hand over the headless scene fixture, with an ordered log of bus raises,
/// of the preferences each raise found, and of the info lines written.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/bus_observer.h"
#include "core/game_data_repository.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/preferences.h"
#include "engine/scroll_snap.h"
#include "engine/text.h"
#include "store/billing_info_data.h"
#include "store/platform_skin_controller.h"
#include "store/skin_data.h"
#include "store/skin_holder.h"
#include "store/skins_data.h"
#include "store/store_item.h"
#include "store/strore_controller.h"
#include "support/scene_fixture.h"

namespace contrail::test {

/// "StoreEvents.ItemPurchased 2" for every raise, in raise order.
class RaiseLog final : public BusObserver {
 public:
  std::vector<std::string> lines;

  RaiseLog() { SetBusObserver(this); }
  ~RaiseLog() override { SetBusObserver(nullptr); }
  RaiseLog(const RaiseLog&) = delete;
  RaiseLog& operator=(const RaiseLog&) = delete;

  void OnRaise(const char* enumeration, const char*, const char* eventName,
               const std::string& payload) override {
    lines.push_back(std::string(enumeration) + "." + eventName + " " + payload);
  }
};

class StoreScene : public SceneFixture {
 protected:
  using Repo = GameDataRepository<GameDataKeys>;

  StoreScene() {
    Runtime().GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
        [this](engine::LogLevel level, const std::string& text) {
          (level == engine::LogLevel::Info ? infoLines : errorLines).push_back(text);
        }));
  }

  engine::Preferences& Prefs() { return Runtime().GetPreferences(); }

  /// A skin of `key` with a mesh of its own, kept by the fixture.
  SkinData* Skin(GameDataKeys key) {
    auto& skin = skins.emplace_back();
    skin.MeshData.dataKey = key;
    skin.MeshData.meshesInfo.Main = std::make_shared<engine::Mesh>();
    skin.MeshData.meshesInfo.Main->name = EnumKeyText(key);
    return &skin;
  }

  static BillingInfo Entry(SkinData* skin, int32_t price) {
    BillingInfo info;
    info.SkuAndroid = "sku";
    info.Price = price;
    info.SkinData = skin;
    return info;
  }

  /// A cell template in the shipped look: buy button shown, toggle button and
  /// check mark hidden, and a preview plane showing `templateMesh`.
  engine::SceneObject& CellTemplate() {
    engine::SceneObject& root = MakeTemplate("Cell");
    auto& item = root.AddComponent<StoreItem>();
    engine::SceneObject& buy = MakeTemplate("Buy", &root);
    item.buyButton = &buy.AddComponent<engine::Button>();
    engine::SceneObject& label = MakeTemplate("Price", &buy);
    item.buttonText = &label.AddComponent<engine::Text>();
    item.buttonText->text = "$$$";
    engine::SceneObject& toggle = MakeTemplate("Toggle", &root);
    item.toggleBtn = &toggle.AddComponent<engine::Button>();
    toggle.SetActive(false);
    engine::SceneObject& check = MakeTemplate("Check", &toggle);
    item.checkedImage = &check.AddComponent<engine::Image>();
    check.SetActive(false);
    engine::SceneObject& preview = MakeTemplate("Preview", &root);
    item.platform = &preview.AddComponent<SkinHolder>();
    item.platform->MainMesh = &preview.AddComponent<engine::MeshFilter>();
    item.platform->MainMesh->mesh = templateMesh;
    return root;
  }

  /// A store over `billing` (kept by the fixture), not yet started.
  StroreController& MakeStore(std::vector<BillingInfo> billing, std::vector<SkinData*> defaults = {}) {
    billingData.BillingData = std::move(billing);
    engine::SceneObject& obj = Make("Store");
    auto& store = obj.AddComponent<StroreController>();
    store._billingData = &billingData;
    store._skinsData = &catalogue;
    engine::SceneObject& view = Make("Scroll", &obj);
    store.scroll = &view.AddComponent<engine::ScrollSnap>();
    store.StoreItemPrefab = &CellTemplate();
    store.defaultStoreSkins = std::move(defaults);
    return store;
  }

  /// The player's plane with a skin controller over the catalogue.
  PlatformSkinController& MakePlane(std::vector<GameDataKeys> keys) {
    engine::SceneObject& plane = Make("Plane");
    auto& holder = plane.AddComponent<SkinHolder>();
    holder.MainMesh = &plane.AddComponent<engine::MeshFilter>();
    holder.MainMesh->mesh = planeMesh;
    auto& controller = plane.AddComponent<PlatformSkinController>();
    controller.skinHolder = &holder;
    controller._platformMeshesList = &catalogue;
    controller.bindedToSkingsKeys = std::move(keys);
    return controller;
  }

  static engine::Mesh* Shown(const SkinHolder& holder) { return holder.MainMesh->mesh.get(); }
  static engine::Mesh* MeshOf(const SkinData* skin) { return skin->MeshData.meshesInfo.Main.get(); }

  /// "for sale", "owned" or "chosen", from what the cell shows.
  static std::string Look(const StoreItem& item) {
    const bool buy = item.buyButton->Object().ActiveSelf();
    const bool toggle = item.toggleBtn->Object().ActiveSelf();
    const bool check = item.checkedImage->Object().ActiveSelf();
    if (buy && !toggle) return check ? "for sale, checked" : "for sale";
    if (!buy && toggle) return check ? "chosen" : "owned";
    return "mixed";
  }

  // Deque: skins are handed out by address and must not move.
  std::deque<SkinData> skins;
  SkinsData catalogue;
  BillingInfoData billingData;
  std::shared_ptr<engine::Mesh> templateMesh = std::make_shared<engine::Mesh>();
  std::shared_ptr<engine::Mesh> planeMesh = std::make_shared<engine::Mesh>();
  std::vector<std::string> infoLines;
  std::vector<std::string> errorLines;
};

}  // namespace contrail::test
