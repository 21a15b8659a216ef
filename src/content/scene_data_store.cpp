// SPDX-License-Identifier: MIT
// The store's sections of the designer data: the skins, what they cost, the
// store's own settings and the order of the skins on the plane. Each is read
// in turn and checked against the ones before it.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/procedural_meshes.h"
#include "content/scene_data_sections.h"

namespace contrail::content::scene_sections {

namespace {

bool IsSkinKey(GameDataKeys k) {
  return (k >= GameDataKeys::PlatformSkin1 && k <= GameDataKeys::PlatformSkin20) ||
         k == GameDataKeys::PlatformSkin21;
}

GameDataKeys ReadSkinKey(DataReader& r, const char* key) {
  const GameDataKeys k = ReadEnum<GameDataKeys>(r, key);
  if (!IsSkinKey(k)) r.Fail(key, "expected a skin key, PlatformSkin1 to PlatformSkin21");
  return k;
}

GameDataKeys SkinKeyAt(const std::string& text, const std::string& path) {
  GameDataKeys k{};
  if (!ParseEnum(text, k) || !IsSkinKey(k))
    DataReader::FailAt(path, "expected a skin key, PlatformSkin1 to PlatformSkin21");
  return k;
}

/// "SkinsData": the skins there are; returns their keys.
std::set<GameDataKeys> ReadSkins(DataReader skins, SceneData& d) {
  std::set<GameDataKeys> skinKeys;
  std::vector<DataReader> list = skins.Objects("MeshDataList", 1, 21);
  for (DataReader& s : list) {
    SkinEntry e;
    e.dataKey = ReadSkinKey(s, "dataKey");
    if (!skinKeys.insert(e.dataKey).second)
      s.Fail("dataKey", std::string("skin ") + ToString(e.dataKey) + " listed twice");
    e.Main = s.Integer("Main", 0, kPlaneSkinCount - 1);
    s.Finish();
    d.skins.push_back(e);
  }
  skins.Finish();
  return skinKeys;
}

/// "BillingInfoData": the price of each skin of `skinKeys`, each sold once.
void ReadBilling(DataReader billing, SceneData& d, const std::set<GameDataKeys>& skinKeys) {
  std::set<GameDataKeys> sold;
  for (DataReader& b : billing.Objects("BillingData", 1, 21)) {
    BillingEntry e;
    e.SkuIos = b.Text("SkuIos", true, 100);
    e.SkuAndroid = b.Text("SkuAndroid", true, 100);
    e.Price = b.Integer("Price", 0, 1000000);
    e.SkinData = ReadSkinKey(b, "SkinData");
    if (!skinKeys.count(e.SkinData))
      b.Fail("SkinData",
             std::string("unknown skin ") + ToString(e.SkinData) + " (not in SkinsData.MeshDataList)");
    if (!sold.insert(e.SkinData).second)
      b.Fail("SkinData", std::string("skin ") + ToString(e.SkinData) + " sold twice");
    b.Finish();
    d.billing.push_back(e);
  }
  billing.Finish();
}

/// "StroreController": the store's settings and the skins every player owns.
void ReadStoreController(DataReader store, SceneData& d) {
  d.storeIsDebug = store.Flag("isDebug");
  d.StoreItemPrefab = store.Text("StoreItemPrefab", false, 64);
  if (d.StoreItemPrefab != d.storeCellName)
    store.Fail("StoreItemPrefab", "unknown template " + Quoted(d.StoreItemPrefab) +
                                      " (expected the store cell " + Quoted(d.storeCellName) + ")");
  const std::vector<std::string> defaults = store.Texts("defaultStoreSkins", 0, 21);
  for (size_t i = 0; i < defaults.size(); ++i) {
    const std::string path = store.PathOf("defaultStoreSkins") + "[" + std::to_string(i) + "]";
    const GameDataKeys k = SkinKeyAt(defaults[i], path);
    const bool listed = std::any_of(d.billing.begin(), d.billing.end(),
                                    [&](const BillingEntry& e) { return e.SkinData == k; });
    if (!listed)
      DataReader::FailAt(
          path, std::string("default skin ") + ToString(k) + " has no entry in BillingInfoData.BillingData");
    d.defaultStoreSkins.push_back(k);
  }
  store.Finish();
}

/// "PlatformSkinController": the skins in the store's order.
void ReadPlatformSkins(DataReader skin, SceneData& d) {
  const std::vector<std::string> keys = skin.Texts("bindedToSkingsKeys", 0, 21);
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string path = skin.PathOf("bindedToSkingsKeys") + "[" + std::to_string(i) + "]";
    const GameDataKeys k = SkinKeyAt(keys[i], path);
    // The store raises selections by position, so position i must name the skin of cell i.
    if (i >= d.billing.size() || d.billing[i].SkinData != k)
      DataReader::FailAt(path, i < d.billing.size()
                                   ? std::string("expected ") + ToString(d.billing[i].SkinData) +
                                         ", the skin of BillingInfoData.BillingData[" + std::to_string(i) +
                                         "]"
                                   : "expected no more keys than BillingInfoData.BillingData has entries");
    d.bindedToSkingsKeys.push_back(k);
  }
  if (d.bindedToSkingsKeys.size() != d.billing.size())
    skin.Fail("bindedToSkingsKeys",
              "expected one key per entry of BillingInfoData.BillingData, in its order");
  skin.Finish();
}

}  // namespace

void ReadStore(DataReader& top, SceneData& d) {
  const std::set<GameDataKeys> skinKeys = ReadSkins(top.Object("SkinsData"), d);
  ReadBilling(top.Object("BillingInfoData"), d, skinKeys);
  ReadStoreController(top.Object("StroreController"), d);
  ReadPlatformSkins(top.Object("PlatformSkinController"), d);
}

}  // namespace contrail::content::scene_sections
