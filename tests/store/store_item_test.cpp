// SPDX-License-Identifier: MIT
#include "engine/scene.h"
#include "store_scene.h"

namespace contrail::test {
namespace {

// Exercises one store cell on its own: each test clones the cell template, calls the cell's
// setters and reads the result from the buttons, label or preview mesh of the clone. No store or
// plane is involved, so ownership and selection come only from the calls made here. The last test
// checks how a skin is written as text on the bus.
class StoreItemTest : public StoreScene {
 protected:
  StoreItem& Cell() {
    engine::SceneObject& clone = Scene().Instantiate(CellTemplate());
    return *clone.GetComponent<StoreItem>();
  }
};

TEST_F(StoreItemTest, PriceLabelIsTheDigitsAlone) {
  StoreItem& cell = Cell();
  // The template's label starts as "$$$", so the 0 case also proves that a price of zero is
  // written and not skipped.
  for (auto [price, label] : {std::pair{250, "250"}, std::pair{0, "0"}, std::pair{-3, "-3"}}) {
    cell.SetPrice(price);
    EXPECT_EQ(cell.buttonText->text, label) << price;
  }
}

TEST_F(StoreItemTest, OwnedCellSwapsButtonsAndNeverGoesBackOnSale) {
  StoreItem& cell = Cell();
  ASSERT_EQ(Look(cell), "for sale");
  cell.SetSelectable(false);
  EXPECT_EQ(Look(cell), "for sale");
  EXPECT_FALSE(cell.IsSeletable());

  cell.SetSelected(true);
  cell.SetSelectable(true);
  // Becoming owned clears a check mark shown before.
  EXPECT_EQ(Look(cell), "owned");
  EXPECT_TRUE(cell.IsSeletable());
  cell.SetSelected(true);
  EXPECT_EQ(Look(cell), "chosen");
  // Once owned, a cell ignores false: it keeps its toggle button and even its check mark.
  cell.SetSelectable(false);
  EXPECT_EQ(Look(cell), "chosen");
  cell.SetSelected(false);
  EXPECT_EQ(Look(cell), "owned");
}

TEST_F(StoreItemTest, ViewAndPropertiesPointIntoTheClone) {
  engine::SceneObject& prefab = CellTemplate();
  StoreItem& cell = *Scene().Instantiate(prefab).GetComponent<StoreItem>();
  const StoreItem& original = *prefab.GetComponent<StoreItem>();
  StoreView& view = cell;
  EXPECT_EQ(view.GetBuyButton(), cell.buyButton);
  // The clone must point to its own children. If it kept the template's pointers, changing one
  // cell would change the template instead.
  EXPECT_NE(cell.buyButton, original.buyButton);
  EXPECT_EQ(cell.ToggleBtn(), cell.toggleBtn);
  EXPECT_NE(cell.Platform(), original.platform);
  EXPECT_EQ(Shown(*cell.Platform()), templateMesh.get());
}

TEST_F(StoreItemTest, PreviewUpdateLeavesTheHolderSkinAlone) {
  SkinData* worn = Skin(GameDataKeys::PlatformSkin1);
  SkinData* shown = Skin(GameDataKeys::PlatformSkin2);
  SkinHolder& holder = *Cell().Platform();
  holder.SetCurrentSkinData(worn);
  // This replaces the displayed mesh alone, so the holder can show one skin while still reporting
  // another as current.
  holder.UpdateSkin(shown->MeshData.meshesInfo);
  EXPECT_EQ(holder.CurrentSkinData(), worn);
  EXPECT_EQ(Shown(holder), MeshOf(shown));
}

TEST_F(StoreItemTest, SkinTextOnTheBusIsItsKey) {
  SkinData* skin = Skin(GameDataKeys::PlatformSkin21);
  EXPECT_EQ(BusPayloadText(skin), "PlatformSkin21");
  // The cast gives the null its pointer type, so the text conversion for skins is the one chosen.
  EXPECT_EQ(BusPayloadText(static_cast<SkinData*>(nullptr)), "null");
  EXPECT_STREQ(BusPayloadTypeName<SkinData*>::value, "SkinData");
}

}  // namespace
}  // namespace contrail::test
