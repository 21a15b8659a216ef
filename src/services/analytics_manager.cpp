#include "services/analytics_manager.h"

#include <vector>

#include "core/game_events_system.h"
#include "sdk/analytics.h"
#include "sdk/platform.h"

namespace contrail {

void AnalyticsManager::OnStart() {
  using Handler = engine::Delegate<int32_t>;
  auto& store = GameEventsSystem<StoreEvents, int32_t>::Instance();
  store.Subscribe(StoreEvents::StorePositionSelected, Handler::From<&AnalyticsManager::OnStorePositionSelected>());
  store.Subscribe(StoreEvents::ItemPurchased, Handler::From<&AnalyticsManager::OnItemPurchased>());
  store.Subscribe(StoreEvents::FreeSkinGiven, Handler::From<&AnalyticsManager::OnFreeSkinGiven>());
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Subscribe(
      GameModeEvent::CoinsCountChanged, Handler::From<&AnalyticsManager::OnCoinsCountChanged>());
}

void AnalyticsManager::LogEvent(const std::string& name, const std::string& parameter, int32_t value) {
  sdk::Analytics* analytics = sdk::Platform::GetAnalytics();
  if (!analytics) return;
  const std::vector<sdk::AnalyticsParameter> parameters{{parameter, static_cast<int64_t>(value)}};
  analytics->LogEvent(name, parameters);
}

void AnalyticsManager::OnStorePositionSelected(int32_t position) {
  LogEvent(ToString(StoreEvents::StorePositionSelected), "selected_item", position);
}

void AnalyticsManager::OnItemPurchased(int32_t position) {
  LogEvent(ToString(StoreEvents::ItemPurchased), "purchased_item", position);
}

void AnalyticsManager::OnFreeSkinGiven(int32_t payload) {
  LogEvent(ToString(StoreEvents::FreeSkinGiven), "free_skin_given", payload);
}

void AnalyticsManager::OnCoinsCountChanged(int32_t balance) {
  LogEvent(ToString(GameModeEvent::CoinsCountChanged), "coins_collected", balance);
}

}  // namespace contrail
