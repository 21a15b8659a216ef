// SPDX-License-Identifier: MIT
#pragma once
/// The keys the game itself stores in its preferences (docs/formats.md
/// lists them): the bound on the number of keys never sets these aside.

#include <string_view>

namespace contrail::app {

bool IsGameKey(std::string_view key);

}  // namespace contrail::app
