// SPDX-License-Identifier: MIT
// The menu layer: the top bar, the title, Play, the store button and the row
// of icons at the bottom.

#include "content/build_context.h"
#include "content/build_ui_screens.h"
#include "content/ui_style.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "ui/ui_controller.h"

namespace contrail::content::ui_screens {

engine::Text& BuildMenuLayer(UiBuilder& b, BuildContext& ctx, engine::SceneObject& canvasObj,
                             UIController& ui) {
  // Menu layer: a top bar (settings, the coin balance), the title above the
  // plane, Play, the store, and a row of labelled icons at the bottom.
  engine::SceneObject& menu = b.Stretched("MenuLayer", canvasObj);
  ui.MenuGroup = &menu;
  ctx.out.menuLayer = &menu;
  b.RoundIcon(menu, "SettingsButton", "settings", Vec2(0.0f, 1.0f), Vec2(50.0f, -50.0f), 140.0f,
              On<&UIController::SettingsClicked>(&ui));
  engine::Text& menuCoins = b.CoinBadge(menu, "MenuCoins", Vec2(1.0f, 1.0f), Vec2(-50.0f, -65.0f), "Count");
  // The plane sits a little above the screen's middle; the title keeps above it.
  b.ShadowedLabel(menu, "Title", "menu.title", kTop, Vec2(0.0f, -190.0f), Vec2(1000.0f, 160.0f), 132.0f);
  // A soft dark band under the tagline: white on the light fields alone reads poorly.
  b.Fill(b.Node("TaglineBand", menu, kCentre, Vec2(0.0f, 190.0f), Vec2(600.0f, 92.0f)), b.Picture("button"),
         style::kTaglineBand, false);
  b.ShadowedLabel(menu, "Tagline", "app.tagline", kCentre, Vec2(0.0f, 190.0f), Vec2(900.0f, 80.0f), 54.0f);
  engine::Button& play =
      b.TextButton(menu, "PlayButton", "menu.play", ButtonLook::Primary, kCentre, Vec2(0.0f, -20.0f),
                   Vec2(600.0f, 210.0f), On<&UIController::PlayClicked>(&ui));
  play.Object().FindChild("Label")->GetComponent<engine::Text>()->fontSize = 88.0f;
  // The best time, between Play and the store, once there is one.
  engine::SceneObject& bestBand =
      b.Node("MenuBestBand", menu, kCentre, Vec2(0.0f, -176.0f), Vec2(360.0f, 76.0f));
  b.Fill(bestBand, b.Picture("button"), style::kTaglineBand, false);
  b.Label(bestBand, "MenuBestLabel", "", kCentre, Vec2(0.0f, 2.0f), Vec2(360.0f, 76.0f), 46.0f,
          style::kWhite);
  bestBand.SetActive(false);
  // The banner lifts the store button alone, so it stands by itself, with room to rise.
  engine::Button& shop =
      b.TextButton(menu, "StoreButton", "", ButtonLook::Secondary, kCentre, Vec2(0.0f, -400.0f),
                   Vec2(460.0f, 150.0f), On<&UIController::ShowStore>(&ui));
  b.Fill(b.Node("Icon", shop.Object(), Vec2(0.0f, 0.5f), Vec2(110.0f, 6.0f), Vec2(80.0f, 80.0f)),
         b.Picture("store"), style::kInk, false);
  // The label's box starts past the icon (its left edge at 110, 80 across),
  // so that a longer word ("Магазин") shrinks before it would run under it.
  b.Label(shop.Object(), "Label", "menu.store", kCentre, Vec2(90.0f, 6.0f), Vec2(240.0f, 150.0f),
          style::kButtonSize);
  engine::SceneObject& icons = b.IconRow(menu, "MenuIcons", kBottom, Vec2(0.0f, 190.0f));
  b.AddMenuIcon(icons, "LeaderboardButton", "menu.scores", "trophy",
                On<&UIController::LeaderBoardClicked>(&ui));
  b.AddMenuIcon(icons, "RateButton", "menu.rate", "star", On<&UIController::RateButtonClicked>(&ui));
  ui.shopButton = &shop.Object();
  // Nothing shows until the policy is settled and the menu prepared.
  menu.SetActive(false);
  return menuCoins;
}

}  // namespace contrail::content::ui_screens
