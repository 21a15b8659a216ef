// SPDX-License-Identifier: MIT
#include <stdexcept>

#include "core/game_events_system.h"
#include "engine/scene.h"
#include "store_scene.h"

namespace contrail::test {
namespace {

using Lines = std::vector<std::string>;
using K = GameDataKeys;
using FreeSkins = GameEventsSystem<StoreEvents, SkinData*>;

/// Three skins on sale at positions 0, 1 and 2, with the player's plane
/// wearing the chosen one.
class StroreControllerTest : public StoreScene {
 protected:
  // Positions follow this order throughout: a is 0, b is 1 and c is 2. Tests that need a skin
  // missing from the catalogue replace the list before opening the store.
  StroreControllerTest() {
    a = Skin(K::PlatformSkin2);
    b = Skin(K::PlatformSkin3);
    c = Skin(K::PlatformSkin4);
    catalogue.MeshDataList = {a, b, c};
  }

  // The third skin is free by default, so it can be obtained with an empty purse while the other
  // two cannot.
  std::vector<BillingInfo> Billing(int32_t priceA = 100, int32_t priceB = 100, int32_t priceC = 0) {
    return {Entry(a, priceA), Entry(b, priceB), Entry(c, priceC)};
  }

  /// The store and the plane, through their start hooks.
  StroreController& Open(std::vector<BillingInfo> billing, std::vector<SkinData*> defaults = {}) {
    // The keys stand in the same order as the entries of Billing. A purchase raises the store
    // position as payload and the plane looks it up in this list, so a different order would dress
    // it in the wrong skin.
    plane = &MakePlane({K::PlatformSkin2, K::PlatformSkin3, K::PlatformSkin4});
    StroreController& store = MakeStore(std::move(billing), std::move(defaults));
    Frame();
    return store;
  }

  StoreItem& Cell(StroreController& store, size_t i) { return *store.StoreItems().at(i); }

  std::vector<std::string> Looks(StroreController& store) {
    std::vector<std::string> out;
    for (StoreItem* item : store.StoreItems()) out.push_back(Look(*item));
    return out;
  }

  /// Taps whichever of the cell's buttons is shown.
  static void Tap(StoreItem& cell) {
    // A cell for sale shows its buy button and an owned one its toggle button, so one helper
    // covers both buying and choosing.
    engine::Button* shown = cell.buyButton->Object().ActiveSelf() ? cell.buyButton : cell.ToggleBtn();
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(shown->Click());
  }

  SkinData* a = nullptr;
  SkinData* b = nullptr;
  SkinData* c = nullptr;
  // Set by Open. It stays null in tests that call only MakeStore.
  PlatformSkinController* plane = nullptr;
};

TEST_F(StroreControllerTest, BuildsOneCellPerEntryWithPricesPreviewsAndOwnership) {
  // Saved before Open because the cells take their ownership from the preferences when the store
  // starts.
  Repo::SaveBool(K::PlatformSkin3, true);
  catalogue.MeshDataList = {a, b};  // the third skin is missing from the catalogue
  StroreController& store = Open(Billing(100, 250, 0));

  ASSERT_EQ(store.StoreItems().size(), 3u);
  EXPECT_EQ(store.scroll->PageCount(), 3);
  EXPECT_EQ(store.scroll->Page(1), &Cell(store, 1).Object());
  EXPECT_EQ(Cell(store, 1).buttonText->text, "250");
  EXPECT_EQ(Cell(store, 2).BillingInfo.SkinData, c);
  EXPECT_EQ(Shown(*Cell(store, 0).Platform()), MeshOf(a));
  // Without a catalogue skin the preview keeps the template's mesh, but the cell is still built
  // and keeps its billing entry.
  EXPECT_EQ(Shown(*Cell(store, 2).Platform()), templateMesh.get());
  // Nothing chosen yet: position 0 is highlighted although it is for sale.
  EXPECT_EQ(Looks(store), (Lines{"for sale, checked", "owned", "for sale"}));
  EXPECT_EQ(store.currentlySelected, &Cell(store, 0));
  // Previews never dress the player's plane.
  EXPECT_EQ(plane->skinHolder->CurrentSkinData(), a);
}

TEST_F(StroreControllerTest, BuyingAtExactPriceRaisesInOrderAndChoosesTheCell) {
  Repo::SaveInt(K::Coin, 100);
  StroreController& store = Open(Billing());
  // Created after Open so that raises made during start stay out of the log.
  RaiseLog log;

  Tap(Cell(store, 1));

  // The first four raises are those of the repository's purchase. StorePositionSelected follows
  // from the store once the purchase has succeeded.
  EXPECT_EQ(log.lines, (Lines{"StoreEvents.ItemPurchased 1", "GameDataKeys.PlatformSkin3 1",
                              "GameModeEvent.CoinsCountChanged 0", "GameDataKeys.CoinAdded 0",
                              "StoreEvents.StorePositionSelected 1"}));
  EXPECT_EQ(Repo::GetInt(K::Coin), 0);
  // Only owned cells lose their check: cell 0, still for sale, keeps the mark
  // it got at start (hidden under its toggle button in the shipped cell).
  EXPECT_EQ(Looks(store), (Lines{"for sale, checked", "chosen", "for sale"}));
  EXPECT_EQ(store.currentlySelected, &Cell(store, 1));
  // The store holds no pointer to the plane. The PlatformSkin3 event with payload 1 makes the
  // plane put on b and store CurrentSkin, whereas the purchased position is stored by the
  // repository.
  EXPECT_EQ(plane->skinHolder->CurrentSkinData(), b);
  EXPECT_EQ(Repo::GetInt(K::CurrentSkin), 1);
  EXPECT_EQ(infoLines, (Lines{"bought 100"}));
}

TEST_F(StroreControllerTest, OneCoinShortChangesNothing) {
  Repo::SaveInt(K::Coin, 99);
  StroreController& store = Open(Billing());
  // Taken after start, so it already includes the highlight on cell 0; the tap must leave even
  // that in place.
  const Lines looks = Looks(store);
  RaiseLog log;

  Tap(Cell(store, 1));

  EXPECT_TRUE(log.lines.empty());
  // The "bought" line is written only on success, so a refused tap leaves no trace in the log
  // either.
  EXPECT_TRUE(infoLines.empty());
  EXPECT_EQ(Looks(store), looks);
  EXPECT_EQ(Look(Cell(store, 1)), "for sale");
  EXPECT_EQ(Repo::GetInt(K::Coin), 99);
  EXPECT_FALSE(Prefs().HasKey("PurchasedItemInStorePosition"));
  EXPECT_FALSE(Prefs().HasKey("CurrentSkin"));
}

TEST_F(StroreControllerTest, TappingAnOwnedCellChoosesItForFree) {
  Repo::SaveInt(K::Coin, 30);
  Repo::SaveBool(K::PlatformSkin2, true);
  Repo::SaveBool(K::PlatformSkin3, true);
  Repo::SaveInt(K::PurchasedItemInStorePosition, 0);
  StroreController& store = Open(Billing(100, 120, 0));
  ASSERT_EQ(Looks(store), (Lines{"chosen", "owned", "for sale"}));
  RaiseLog log;

  Tap(Cell(store, 1));

  // The same sequence as a purchase but without ItemPurchased, and with the balance still at 30.
  EXPECT_EQ(log.lines, (Lines{"GameDataKeys.PlatformSkin3 1", "GameModeEvent.CoinsCountChanged 30",
                              "GameDataKeys.CoinAdded 30", "StoreEvents.StorePositionSelected 1"}));
  EXPECT_EQ(Repo::GetInt(K::Coin), 30);
  EXPECT_EQ(Repo::GetInt(K::PurchasedItemInStorePosition), 1);
  EXPECT_EQ(Repo::GetInt(K::CurrentSkin), 1);
  // The line quotes the price of the entry, 120, although no coins were taken.
  EXPECT_EQ(infoLines, (Lines{"bought 120"}));
  // Cell 0 is owned, so it loses its check mark here, unlike a cell that is still for sale.
  EXPECT_EQ(Looks(store), (Lines{"owned", "chosen", "for sale"}));
}

TEST_F(StroreControllerTest, FirstStartGrantsAFreeDefaultSkinThroughAnOrdinaryPurchase) {
  // Created before Open this time, because the grant happens inside the store's start hook.
  RaiseLog log;
  // The balance is missing and reads as 0, which is enough for c at price 0. Its entry sits at
  // position 2, so that is the position bought, stored and highlighted.
  StroreController& store = Open(Billing(100, 100, 0), {c});

  EXPECT_EQ(Prefs().GetInt("PlatformSkin4"), 1);
  EXPECT_EQ(Repo::GetInt(K::PurchasedItemInStorePosition), 2);
  EXPECT_EQ(log.lines.front(), "StoreEvents.ItemPurchased 2");
  EXPECT_EQ(Looks(store), (Lines{"for sale", "for sale", "chosen"}));
  EXPECT_EQ(store.scroll->startingPage, 2);
  // The plane has started too and put the granted skin on.
  EXPECT_EQ(plane->skinHolder->CurrentSkinData(), c);

  // A later store finds it owned and grants nothing again.
  log.lines.clear();
  // This store reads the same preferences, where PlatformSkin4 is now owned and position 2 is
  // stored. That alone produces the "chosen" look, with no raise needed.
  StroreController& again = MakeStore(Billing(100, 100, 0), {c});
  Frame();
  EXPECT_EQ(log.lines, Lines{});
  EXPECT_EQ(Looks(again), (Lines{"for sale", "for sale", "chosen"}));
}

TEST_F(StroreControllerTest, DefaultSkinPricedAboveTheBalanceIsNotGranted) {
  Repo::SaveInt(K::Coin, 40);
  RaiseLog log;
  // A default skin goes through the normal price check, so 40 coins do not cover 50. Being listed
  // as a default gives no discount.
  StroreController& store = Open(Billing(100, 50, 0), {b});

  EXPECT_EQ(log.lines, Lines{});
  EXPECT_FALSE(Prefs().HasKey("PlatformSkin3"));
  EXPECT_EQ(Repo::GetInt(K::Coin), 40);
  EXPECT_EQ(Look(Cell(store, 1)), "for sale");
}

TEST_F(StroreControllerTest, DefaultSkinWithoutABillingEntryIsRejected) {
  SkinData* stray = Skin(K::PlatformSkin9);
  // MakeStore leaves the store unstarted, so the validation can be called by hand before the start
  // hook meets the same list. The stray skin is second in the defaults, hence the [1] in the
  // message.
  StroreController& store = MakeStore(Billing(), {c, stray});
  try {
    store.ValidateDefaultSkins();
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "StroreController.defaultStoreSkins[1]: skin PlatformSkin9 has no entry in BillingData");
  }
  // Met at start anyway, it is reported and the others are still granted.
  Frame();
  EXPECT_FALSE(Prefs().HasKey("PlatformSkin9"));
  // c is granted although another entry of the same list is rejected: a bad default is skipped and
  // does not end the loop.
  EXPECT_EQ(Prefs().GetInt("PlatformSkin4"), 1);
  // The error thrown by the direct call was caught above and wrote no line, so the single line
  // comes from start.
  EXPECT_EQ(errorLines.size(), 1u);
}

// Highlight and page are expected separately because they treat a position past the end
// differently.
struct PositionCase {
  int32_t stored;
  int highlighted;  // -1: none
  int startingPage;
};

class StoredPositionTest : public StroreControllerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(StoredPositionTest, HighlightsAndStartsOnTheStoredCell) {
  const PositionCase& p = GetParam();
  // With all three cells owned, a highlighted one reads "chosen" and the others "owned", so the
  // expected looks need just one exception.
  Repo::SaveBool(K::PlatformSkin2, true);
  Repo::SaveBool(K::PlatformSkin3, true);
  Repo::SaveBool(K::PlatformSkin4, true);
  Repo::SaveInt(K::PurchasedItemInStorePosition, p.stored);
  StroreController& store = Open(Billing());

  Lines expected(3, "owned");
  if (p.highlighted >= 0) expected[static_cast<size_t>(p.highlighted)] = "chosen";
  EXPECT_EQ(Looks(store), expected);
  EXPECT_EQ(store.currentlySelected,
            p.highlighted >= 0 ? &Cell(store, static_cast<size_t>(p.highlighted)) : nullptr);
  EXPECT_EQ(store.scroll->startingPage, p.startingPage);
  // `startingPage` is only a request to the scroll view; the page really shown is compared after
  // one more frame.
  Frame();
  EXPECT_EQ(store.scroll->CurrentPage(), p.startingPage);
}

// Three cells give positions 0..2. A stored -4 is raised to 0 and highlights cell 0, whereas 3 and
// 40 are lowered to page 2 for the view but select no cell.
INSTANTIATE_TEST_SUITE_P(Positions, StoredPositionTest,
                         ::testing::Values(PositionCase{-4, 0, 0}, PositionCase{1, 1, 1},
                                           // One past the last cell: none highlighted, the view on the last.
                                           PositionCase{3, -1, 2}, PositionCase{40, -1, 2}));

TEST_F(StroreControllerTest, FreeSkinWithACellIsOwnedAndHighlightedButNotWorn) {
  Repo::SaveBool(K::PlatformSkin2, true);
  StroreController& store = Open(Billing());
  ASSERT_EQ(Looks(store), (Lines{"chosen", "for sale", "for sale"}));
  RaiseLog log;

  // Sent on the channel whose payload is a skin pointer, which is separate from the integer
  // channel of the same enumeration.
  FreeSkins::Instance().Raise(StoreEvents::FreeSkinGiven, b);

  EXPECT_EQ(log.lines, (Lines{"StoreEvents.FreeSkinGiven PlatformSkin3"}));
  EXPECT_EQ(Prefs().GetInt("PlatformSkin3"), 1);
  EXPECT_EQ(Looks(store), (Lines{"owned", "chosen", "for sale"}));
  EXPECT_EQ(store.currentlySelected, &Cell(store, 1));
  // No position is stored, so the highlight lives only in this store's cells. No event for the
  // skin's key is raised either, which is why the plane keeps wearing a.
  EXPECT_FALSE(Prefs().HasKey("PurchasedItemInStorePosition"));
  EXPECT_FALSE(Prefs().HasKey("Coin"));
  EXPECT_EQ(plane->skinHolder->CurrentSkinData(), a);
}

TEST_F(StroreControllerTest, FreeSkinWithoutACellIsOwnedAndShownOwnedNextTime) {
  Repo::SaveBool(K::PlatformSkin2, true);
  // c has no billing entry here, so the store has no cell to update and can only record the
  // ownership.
  StroreController& store = Open({Entry(a, 10), Entry(b, 10)});
  SkinData* unsold = c;

  FreeSkins::Instance().Raise(StoreEvents::FreeSkinGiven, unsold);

  EXPECT_EQ(Prefs().GetInt("PlatformSkin4"), 1);
  EXPECT_EQ(Looks(store), (Lines{"chosen", "for sale"}));

  // The new store does list c, at position 2, and finds the flag written while no cell existed for
  // it.
  StroreController& next = MakeStore(Billing(10, 10, 10));
  Frame();
  EXPECT_EQ(Look(Cell(next, 2)), "owned");
}

TEST_F(StroreControllerTest, CellsOfOneKeyListedTwiceActByTheirOwnPosition) {
  Repo::SaveInt(K::Coin, 10);
  // b is listed at positions 1 and 2, so its key alone cannot tell the two cells apart.
  StroreController& store = Open({Entry(a, 0), Entry(b, 5), Entry(b, 5)});
  // Lookups by key return the first match. An unknown key gives -1 and an entry whose skin is
  // null, so callers have to check before using either.
  EXPECT_EQ(store.GetIndexFor(K::PlatformSkin3), 1);
  EXPECT_EQ(store.GetBillingInfoFor(K::PlatformSkin3).Price, 5);
  EXPECT_EQ(store.GetIndexFor(K::PlatformSkin9), -1);
  EXPECT_EQ(store.GetBillingInfoFor(K::PlatformSkin9).SkinData, nullptr);

  // The tapped cell passes on its own position, 2. Finding it again through the key would have
  // bought and marked position 1.
  Tap(Cell(store, 2));
  EXPECT_EQ(Repo::GetInt(K::PurchasedItemInStorePosition), 2);
  EXPECT_EQ(Look(Cell(store, 2)), "chosen");
  // A free skin of that key lights the first of its cells.
  FreeSkins::Instance().Raise(StoreEvents::FreeSkinGiven, b);
  EXPECT_EQ(store.currentlySelected, &Cell(store, 1));
}

TEST_F(StroreControllerTest, DestroyedStoreNoLongerHearsFreeSkins) {
  StroreController& store = Open(Billing());
  Scene().Destroy(store.Object());
  Frame();
  // b has an entry in the destroyed store, so a subscription left behind would mark PlatformSkin3
  // as owned.
  FreeSkins::Instance().Raise(StoreEvents::FreeSkinGiven, b);
  // Only the do-nothing handler is left; the flag is not written by anyone.
  EXPECT_EQ(FreeSkins::Instance().HandlerCount(StoreEvents::FreeSkinGiven), 1u);
  EXPECT_FALSE(Prefs().HasKey("PlatformSkin3"));
}

}  // namespace
}  // namespace contrail::test
