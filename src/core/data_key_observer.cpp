// SPDX-License-Identifier: MIT
#include "core/data_key_observer.h"

namespace contrail {

// Seeds a counter from the store once; each change is applied before observers hear it.
DataKeyObserver::DataKeyObserver(GameDataRepository<GameDataKeys> dataRepository, GameDataKeys key)
    : dataRepository(dataRepository), value(GameDataRepository<GameDataKeys>::GetInt(key)), key_(key) {}

void DataKeyObserver::Add(int32_t val) {
  value += val;
  KeyChangedObserver.Invoke(value);
}

int32_t DataKeyObserver::Withdraw(int32_t val) {
  value -= val;
  KeyChangedObserver.Invoke(value);
  // From 10, Withdraw(3) returns 12 if an observer adds 5 meanwhile.
  return value;
}

}  // namespace contrail
