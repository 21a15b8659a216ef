// SPDX-License-Identifier: MIT
#pragma once
/// Links the main screen opens.

#include <string>

namespace contrail {

class Urls {
 public:
  /// The store's rating page of the game.
  static const std::string RateUrl;
};

}  // namespace contrail
