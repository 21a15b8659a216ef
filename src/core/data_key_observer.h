// SPDX-License-Identifier: MIT
#pragma once
/// A counter loaded from one stored data key, with observers that hear every
/// change. Changing it does not write the store.

#include <cstdint>

#include "core/game_data_keys.h"
#include "core/game_data_repository.h"
#include "engine/delegate.h"

namespace contrail {

/// Observers of the counter; each is called with the new value (newCoinsCount).
using KeyChangedCallback = engine::MulticastDelegate<int32_t>;

class DataKeyObserver {
 public:
  /// Starts from the value stored under `key` (0 when missing).
  DataKeyObserver(GameDataRepository<GameDataKeys> dataRepository, GameDataKeys key);

  /// Adds `val` and tells the observers the new value.
  void Add(int32_t val);
  /// Subtracts `val` (the counter may go below zero), tells the observers the
  /// new value, and returns the counter as it is after they ran.
  int32_t Withdraw(int32_t val);

  GameDataKeys Key() const { return key_; }

  KeyChangedCallback KeyChangedObserver;
  GameDataRepository<GameDataKeys> dataRepository;
  int32_t value = 0;

 private:
  GameDataKeys key_;
};

}  // namespace contrail
