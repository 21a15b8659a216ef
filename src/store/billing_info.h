// SPDX-License-Identifier: MIT
#pragma once
/// One entry of the store's billing list: a skin on sale and its price in coins.

#include <cstdint>
#include <string>

#include "store/skin_data.h"

namespace contrail {

/// Designer data, copied by value. An empty record (no skin) stands for "no entry".
struct BillingInfo {
  /// Product identifiers of the phone platforms' purchase services; carried
  /// with the entry, never read by the game.
  std::string SkuIos;
  std::string SkuAndroid;
  int32_t Price = 0;
  /// The skin sold; its key identifies the entry everywhere in the store. Not owned.
  contrail::SkinData* SkinData = nullptr;
};

}  // namespace contrail
