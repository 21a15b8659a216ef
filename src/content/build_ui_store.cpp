// SPDX-License-Identifier: MIT
// The store: its popup, the template of its cells and its controller.

#include "content/build_context.h"
#include "content/build_ui_screens.h"
#include "content/store_cell_action.h"
#include "content/store_cell_names.h"
#include "content/ui_presenters.h"
#include "content/ui_style.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/mesh_filter.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/text.h"
#include "store/skin_holder.h"
#include "store/store_item.h"
#include "store/strore_controller.h"
#include "ui/ui_controller.h"

namespace contrail::content::ui_screens {

namespace {

/// The store cell template: a card with the preview plane, the buy button
/// with its price, the toggle button of an owned skin and the check mark.
engine::SceneObject& BuildStoreCell(UiBuilder& b, BuildContext& ctx) {
  engine::SceneObject& cell = ctx.scene.CreateTemplate(ctx.data.storeCellName);
  cell.AddComponent<engine::RectTransform>().Place(kCentre, Vec2(0.0f), Vec2(620.0f, 860.0f));
  engine::Image& background = b.Fill(cell, b.Picture("card"), style::kCard);
  // The card itself is a button, so a tap beside the buy or toggle button still lands on the cell.
  // The action is handed both buttons further down, once they exist.
  auto& cellButton = cell.AddComponent<engine::Button>();
  auto& action = cell.AddComponent<StoreCellAction>();
  cellButton.onClick.Add(On<&StoreCellAction::Run>(&action));

  // The plane on a soft disc, as on a showroom's turntable.
  engine::SceneObject& preview = b.Node("Preview", cell, kCentre, Vec2(0.0f, 120.0f), Vec2(460.0f, 460.0f));
  // The last argument keeps the disc from taking taps, so they reach the card's button beneath it.
  b.Fill(preview, b.Picture("disc"), style::kPanel, false);
  auto& filter = preview.AddComponent<engine::MeshFilter>();
  auto& holder = preview.AddComponent<SkinHolder>();
  // The filter starts without a mesh. The holder is its link to a skin, the same pairing the
  // plane's body uses.
  holder.MainMesh = &filter;

  // No text is given here, because the button's face carries the price row built next instead of a
  // plain label.
  engine::Button& buy = b.MakeButton(cell, {.name = "BuyButton",
                                            .face = b.Picture("button"),
                                            .color = style::kGold,
                                            .anchor = kBottom,
                                            .pos = Vec2(0.0f, 90.0f),
                                            .size = Vec2(440.0f, 150.0f)});
  engine::SceneObject& priceRow =
      b.Node("PriceView", buy.Object(), kCentre, Vec2(0.0f, 4.0f), Vec2(440.0f, 150.0f));
  b.Fill(b.Node("CoinIcon", priceRow, Vec2(0.5f, 0.5f), Vec2(-100.0f, 0.0f), Vec2(84.0f, 84.0f)),
         b.Picture("coin"), style::kWhite, false);
  // Left-aligned so that the digits start at a fixed place beside the coin whatever their number:
  // the coin spans -142 to -58, and this box runs from -38 to 162, which leaves a gap of 20.
  engine::Text& price =
      b.Label(priceRow, "Price", "0", kCentre, Vec2(62.0f, 0.0f), Vec2(200.0f, 120.0f), 68.0f, style::kInk);
  price.alignment = engine::TextAlignment::MiddleLeft;

  // Same anchor, place and size as the buy button, so only one of the two may be active at a time.
  // The template starts with the buy button showing.
  engine::Button& toggle = b.MakeButton(cell, {.name = "ToggleButton",
                                               .text = "store.choose",
                                               .face = b.Picture("button"),
                                               .color = style::kAccent,
                                               .anchor = kBottom,
                                               .pos = Vec2(0.0f, 90.0f),
                                               .size = Vec2(440.0f, 150.0f)});
  toggle.Object().SetActive(false);
  engine::SceneObject& check =
      b.Node("Check", cell, Vec2(1.0f, 1.0f), Vec2(-70.0f, -70.0f), Vec2(120.0f, 120.0f));
  engine::Image& checkImage = b.Fill(check, b.Picture("check_badge"), style::kWhite, false);
  check.SetActive(false);
  // A bare point with no picture, at the same centre as the preview disc. Move the two together.
  engine::SceneObject& socket = b.Node("CenterSocket", cell, kCentre, Vec2(0.0f, 120.0f), Vec2(10.0f, 10.0f));

  auto& item = cell.AddComponent<StoreItem>();
  item.background = &background;
  item.buyButton = &buy;
  item.toggleBtn = &toggle;
  item.checkedImage = &checkImage;
  item.buttonImage = buy.Object().GetComponent<engine::Image>();
  item.buttonText = &price;
  item.priceView = &priceRow;
  item.centerSocket = &socket;
  item.platform = &holder;
  action.buyButton = &buy;
  action.toggleBtn = &toggle;

  // The look of the cell, and the refusal of a price that cannot be paid: its
  // listener goes first, so it sees the balance as the tap found it.
  auto& look = cell.AddComponent<StoreCellLook>();
  look.item = &item;
  // The toggle button must keep a child named "Label", which comes with the text it was made with.
  // The lookup is dereferenced at once, so renaming the child or dropping the text breaks the
  // build of the cell.
  look.toggleLabel = toggle.Object().FindChild("Label")->GetComponent<engine::Text>();
  look.toggleFace = toggle.Object().GetComponent<engine::Image>();
  look.buyFace = buy.Object().GetComponent<engine::Image>();
  look.priceLabel = &price;
  // The buy button was made without an onClick of its own, which leaves the first place in its
  // listeners to this one.
  buy.onClick.Add(On<&StoreCellLook::BuyTapped>(&look));
  ctx.templates[ctx.data.storeCellName] = &cell;
  return cell;
}

}  // namespace

StorePopup BuildStorePopup(UiBuilder& b, engine::SceneObject& canvasObj, UIController& ui) {
  engine::SceneObject* window = nullptr;
  // Popup sets `window` to the card that the contents are placed on, while the object it returns
  // is the whole popup.
  engine::SceneObject& storePanel =
      b.Popup(canvasObj, "StorePopup", "store.title", Vec2(1000.0f, 1400.0f), window);
  engine::Text& storeCoins =
      b.CoinBadge(*window, "StoreCoins", Vec2(0.0f, 1.0f), Vec2(45.0f, -40.0f), "Count");
  engine::SceneObject& viewport =
      b.Node("StoreScroll", *window, kCentre, Vec2(0.0f, -20.0f), Vec2(960.0f, 960.0f));
  auto& scroll = viewport.AddComponent<engine::ScrollSnap>();
  // Cards are 620 wide, so pages 700 apart leave 80 between them. A neighbour's near edge lies 390
  // from the centre and the viewport reaches 480, so 90 of the next card shows at the side.
  scroll.pageSpacing = 700.0f;
  b.Label(*window, "SwipeHint", "store.swipe_hint", kBottom, Vec2(0.0f, 70.0f), Vec2(800.0f, 70.0f), 44.0f,
          style::kInkSoft);
  b.CloseButton(*window, "CloseStoreButton", On<&UIController::CloseStore>(&ui));
  // The fields are filled by position, so this order must follow the struct's declaration. The
  // scroll is still empty here; BuildStore hands it to the controller.
  return StorePopup{&storePanel, &storeCoins, &scroll};
}

void BuildStore(UiBuilder& b, BuildContext& ctx, engine::ScrollSnap& scroll) {
  const SceneData& d = ctx.data;
  engine::Scene& scene = ctx.scene;
  // The store lives outside its popup, so it grants the default skins at
  // launch rather than when the popup is first opened.
  engine::SceneObject& cell = BuildStoreCell(b, ctx);
  engine::SceneObject& storeObj = scene.CreateObject("Store");
  auto& store = storeObj.AddComponent<StroreController>();
  SceneAssets::Store& assets = ctx.assets->Assets();
  store.isDebug = d.storeIsDebug;
  // The controller keeps the addresses of the billing data and the catalogue, so the assets must
  // be loaded before this runs and stay in place while the store is in use.
  store._billingData = &assets.billing;
  store._skinsData = &assets.catalogue;
  store.scroll = &scroll;
  store.StoreItemPrefab = &cell;
  // The scene data names skins by key; each is resolved here to the loaded skin, in the order
  // listed. An empty list leaves the store with no default skins.
  for (GameDataKeys key : d.defaultStoreSkins) store.defaultStoreSkins.push_back(ctx.assets->SkinFor(key));
  storeObj.AddComponent<StoreCellNames>().store = &store;
  ctx.out.store = &store;
}

}  // namespace contrail::content::ui_screens
