// SPDX-License-Identifier: MIT
#include "store/store_repository.h"

#include <climits>

#include "core/game_events_system.h"
#include "store_scene.h"

namespace contrail::test {
namespace {

using Lines = std::vector<std::string>;

// Calls the repository's purchase and coin functions directly and checks the result, the stored
// values and the order of bus raises. Tests save the balance and ownership first and create the
// RaiseLog afterwards, so the log holds just what the call under test raised. Where timing
// matters, WatchStoresAtRaises adds handlers that snapshot the stored values in the middle of a
// purchase, which the final state could not reveal.
class StoreRepositoryTest : public StoreScene {
 protected:
  /// Records, at every raise of the purchase, what the store held then.
  void WatchStoresAtRaises(GameDataKeys skinKey) {
    // Kept in the fixture because the handlers read it later, when a raise reaches them.
    watchedKey = skinKey;
    // Builds a handler that ignores its payload and records a snapshot under the given label. The
    // label is held as a bare pointer, which works because the callers pass string literals.
    const auto at = [this](const char* what) {
      return [this, what](int32_t) {
        seen.push_back(std::string(what) + ": coin=" + std::to_string(Repo::GetInt(GameDataKeys::Coin)) +
                       " position=" + (Prefs().HasKey("PurchasedItemInStorePosition") ? "set" : "unset") +
                       " owned=" + (Repo::GetBool(watchedKey) ? "yes" : "no"));
      };
    };
    // The three events live on three separate channels, one for each enumeration. CoinAdded is not
    // watched, so `seen` gets three lines where the log gets four.
    GameEventsSystem<StoreEvents, int32_t>::Instance().Subscribe(
        StoreEvents::ItemPurchased, engine::Delegate<int32_t>::FromCallable(at("ItemPurchased")));
    GameEventsSystem<GameDataKeys, int32_t>::Instance().Subscribe(
        BusEvent<GameDataKeys, int32_t>::Checked(skinKey),
        engine::Delegate<int32_t>::FromCallable(at("skin")));
    GameEventsSystem<GameModeEvent, int32_t>::Instance().Subscribe(
        GameModeEvent::CoinsCountChanged, engine::Delegate<int32_t>::FromCallable(at("CoinsCountChanged")));
  }

  GameDataKeys watchedKey = GameDataKeys::PlatformSkin1;
  Lines seen;
};

TEST_F(StoreRepositoryTest, ExactPriceBuysWithRaisesInOrderAndStoresBeforeTheSkinEvent) {
  SkinData* skin = Skin(GameDataKeys::PlatformSkin4);
  Repo::SaveInt(GameDataKeys::Coin, 100);
  WatchStoresAtRaises(GameDataKeys::PlatformSkin4);
  RaiseLog log;

  EXPECT_TRUE(StoreRepository::BuyItemWithInfo(Entry(skin, 100), 3));

  // The first two raises carry the store position, 3; the last two carry the new balance, 100 -
  // 100 = 0.
  EXPECT_EQ(log.lines, (Lines{"StoreEvents.ItemPurchased 3", "GameDataKeys.PlatformSkin4 3",
                              "GameModeEvent.CoinsCountChanged 0", "GameDataKeys.CoinAdded 0"}));
  // The purchase is announced before anything is stored; the skin event
  // finds the new balance, the position and the owned flag in place.
  EXPECT_EQ(seen,
            (Lines{"ItemPurchased: coin=100 position=unset owned=no", "skin: coin=0 position=set owned=yes",
                   "CoinsCountChanged: coin=0 position=set owned=yes"}));
  EXPECT_EQ(Repo::GetInt(GameDataKeys::Coin), 0);
  EXPECT_EQ(Repo::GetInt(GameDataKeys::PurchasedItemInStorePosition), 3);
  // Read by its raw name to pin the stored form: the owned flag is the integer 1 under the text of
  // the skin's key.
  EXPECT_EQ(Prefs().GetInt("PlatformSkin4"), 1);
}

TEST_F(StoreRepositoryTest, OneCoinShortStoresAndRaisesNothing) {
  SkinData* skin = Skin(GameDataKeys::PlatformSkin4);
  Repo::SaveInt(GameDataKeys::Coin, 99);
  RaiseLog log;

  EXPECT_FALSE(StoreRepository::BuyItemWithInfo(Entry(skin, 100), 3));

  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Repo::GetInt(GameDataKeys::Coin), 99);
  // Absence is checked and not the value, because a missing number reads as 0 and would look the
  // same as a stored position 0.
  EXPECT_FALSE(Prefs().HasKey("PurchasedItemInStorePosition"));
  EXPECT_FALSE(Prefs().HasKey("PlatformSkin4"));
}

TEST_F(StoreRepositoryTest, OwnedSkinIsChosenWithoutPayingEvenWhenPoor) {
  SkinData* skin = Skin(GameDataKeys::PlatformSkin2);
  Repo::SaveInt(GameDataKeys::Coin, 5);
  Repo::SaveBool(GameDataKeys::PlatformSkin2, true);
  Repo::SaveInt(GameDataKeys::PurchasedItemInStorePosition, 0);
  RaiseLog log;

  EXPECT_TRUE(StoreRepository::BuyItemWithInfo(Entry(skin, 100), 1));

  // ItemPurchased is missing because nothing was bought. The balance is still announced, unchanged
  // at 5, and ownership outweighs the price of 100.
  EXPECT_EQ(log.lines, (Lines{"GameDataKeys.PlatformSkin2 1", "GameModeEvent.CoinsCountChanged 5",
                              "GameDataKeys.CoinAdded 5"}));
  EXPECT_EQ(Repo::GetInt(GameDataKeys::Coin), 5);
  EXPECT_EQ(Repo::GetInt(GameDataKeys::PurchasedItemInStorePosition), 1);
}

TEST_F(StoreRepositoryTest, AnEntryWithoutASkinIsRefused) {
  Repo::SaveInt(GameDataKeys::Coin, 50);
  RaiseLog log;

  // A default entry has no skin, hence no key to mark as owned. The call returns false and leaves
  // one error line instead of throwing.
  EXPECT_FALSE(StoreRepository::BuyItemWithInfo(BillingInfo{}, -1));

  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Repo::GetInt(GameDataKeys::Coin), 50);
  EXPECT_FALSE(Prefs().HasKey("PurchasedItemInStorePosition"));
  EXPECT_EQ(errorLines.size(), 1u);
}

// `stored` is the balance expected after adding `coins` to `balance`, and `raised` is the exact
// log, empty when the call should do nothing.
struct AddMoneyCase {
  int32_t balance;
  int32_t coins;
  int32_t stored;
  Lines raised;
};

class AddMoneyTest : public StoreRepositoryTest, public ::testing::WithParamInterface<AddMoneyCase> {};

TEST_P(AddMoneyTest, StoresTheTotalAndAnnouncesCoinAddedFirst) {
  const AddMoneyCase& c = GetParam();
  Repo::SaveInt(GameDataKeys::Coin, c.balance);
  RaiseLog log;

  // The order here is the reverse of a purchase, where CoinsCountChanged comes before CoinAdded.
  StoreRepository::AddMoney(c.coins);

  EXPECT_EQ(Repo::GetInt(GameDataKeys::Coin), c.stored);
  EXPECT_EQ(StoreRepository::GetCurrentMoney(), c.stored);
  EXPECT_EQ(log.lines, c.raised);
}

// A negative amount is ignored without a raise, so 7 stays 7, while 0 also leaves 7 but is still
// announced. In the last case 2147483646 + 5 would not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AddMoneyTest,
    ::testing::Values(
        AddMoneyCase{7, -5, 7, {}},
        AddMoneyCase{7, 1, 8, {"GameDataKeys.CoinAdded 8", "GameModeEvent.CoinsCountChanged 8"}},
        AddMoneyCase{7, 0, 7, {"GameDataKeys.CoinAdded 7", "GameModeEvent.CoinsCountChanged 7"}},
        // A full purse stays full instead of wrapping to a negative balance.
        AddMoneyCase{INT_MAX - 1,
                     5,
                     INT_MAX,
                     {"GameDataKeys.CoinAdded 2147483647", "GameModeEvent.CoinsCountChanged 2147483647"}}));

TEST_F(StoreRepositoryTest, MissingBalanceReadsZero) {
  EXPECT_EQ(StoreRepository::GetCurrentMoney(), 0);
  // Adding to a balance that was never stored counts from zero, so this creates the preference
  // with the value 1.
  StoreRepository::AddMoney(1);
  EXPECT_EQ(Prefs().GetInt("Coin"), 1);
}

}  // namespace
}  // namespace contrail::test
