// SPDX-License-Identifier: MIT
#pragma once
/// Players' names: Unicode NFC, then 3-16 characters of letters, digits,
/// spaces, '-' and '_', no space first, last or twice in a row. Two names are
/// the same name when they case-fold alike.

#include <string>
#include <string_view>

namespace contrail::server {

struct PlayerName {
  /// The name as shown, in NFC.
  std::string text;
  /// The case-folded form that no two players share.
  std::string key;
};

/// The normalized name, or false with `problem` saying what is wrong (for a
/// person; never the name itself, which the answer must not echo at length).
bool NormalizePlayerName(std::string_view utf8, PlayerName& out, std::string& problem);

}  // namespace contrail::server
