#pragma once
/// The names of the game's popups.

#include <cstdint>

namespace contrail {

enum class PopupTitle : int32_t {
  Settings = 0,
  Store = 1,
  GameOver = 2,
  Restart = 3,
  Policy = 4,
};

}  // namespace contrail
