// SPDX-License-Identifier: MIT
#pragma once
/// The coin balance and the purchase of skins, over the preferences store.
/// Holds nothing itself: every call reads and writes the store.

#include <cstdint>

namespace contrail {

struct BillingInfo;

class StoreRepository {
 public:
  /// Buys the entry's skin at `storePosition` when it is not owned yet (paying
  /// its price), or merely chooses it when it is; either way it becomes the
  /// chosen skin and its selection is raised under its key. Returns false, with
  /// nothing stored and nothing raised, when the coins do not suffice (or the
  /// entry has no skin).
  static bool BuyItemWithInfo(const BillingInfo& info, int32_t storePosition);
  /// Adds `coins` to the balance and announces it; a negative amount is ignored.
  static void AddMoney(int32_t coins);
  /// The stored balance, 0 when none is stored.
  static int32_t GetCurrentMoney();
};

}  // namespace contrail
