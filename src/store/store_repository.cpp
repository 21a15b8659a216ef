// SPDX-License-Identifier: MIT
#include "store/store_repository.h"

#include <algorithm>
#include <limits>

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "store/billing_info.h"

namespace contrail {

namespace {
using Repository = GameDataRepository<GameDataKeys>;
}  // namespace

bool StoreRepository::BuyItemWithInfo(const BillingInfo& info, int32_t storePosition) {
  if (info.SkinData == nullptr) {
    engine::LogError("StoreRepository: no skin to buy at store position {}", storePosition);
    return false;
  }
  const GameDataKeys key = info.SkinData->MeshData.dataKey;
  const bool owned = Repository::GetBool(key);
  int32_t balance = GetCurrentMoney();
  if (!owned) {
    // Wide enough that no price can wrap the balance around.
    const int64_t left = static_cast<int64_t>(balance) - static_cast<int64_t>(info.Price);
    if (left < 0) return false;
    balance = static_cast<int32_t>(std::min<int64_t>(left, std::numeric_limits<int32_t>::max()));
    GameEventsSystem<StoreEvents, int32_t>::Instance().Raise(StoreEvents::ItemPurchased, storePosition);
  }
  Repository::SaveInt(GameDataKeys::PurchasedItemInStorePosition, storePosition);
  Repository::SaveInt(GameDataKeys::Coin, balance);
  Repository::SaveBool(key, true);
  // Paid for: on disk before this frame ends, not in the background.
  engine::Runtime::Get().GetPreferences().RequestDurableSave();
  // The plane's skin controller puts the skin on and stores the choice.
  using SkinKeyChannel = GameEventsSystem<GameDataKeys, int32_t>;
  SkinKeyChannel::Instance().Raise(SkinKeyChannel::Event::Checked(key), storePosition);
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::CoinsCountChanged, balance);
  GameEventsSystem<GameDataKeys, int32_t>::Instance().Raise(GameDataKeys::CoinAdded, balance);
  return true;
}

void StoreRepository::AddMoney(int32_t coins) {
  if (coins < 0) return;
  // A balance at the top of the range stays there instead of turning negative.
  const int64_t sum = static_cast<int64_t>(GetCurrentMoney()) + static_cast<int64_t>(coins);
  const int32_t total = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
  Repository::SaveInt(GameDataKeys::Coin, total);
  GameEventsSystem<GameDataKeys, int32_t>::Instance().Raise(GameDataKeys::CoinAdded, total);
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::CoinsCountChanged, total);
}

int32_t StoreRepository::GetCurrentMoney() { return Repository::GetInt(GameDataKeys::Coin); }

}  // namespace contrail
