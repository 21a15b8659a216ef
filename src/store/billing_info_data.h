// SPDX-License-Identifier: MIT
#pragma once
/// The store's billing list: the skins on sale in display order.

#include <vector>

#include "store/billing_info.h"

namespace contrail {

class BillingInfoData {
 public:
  /// Position i in this list is store position i and cell i of the store. Every
  /// skin key is meant to occur once; lookups take the first match.
  std::vector<BillingInfo> BillingData;
};

}  // namespace contrail
