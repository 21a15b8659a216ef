// SPDX-License-Identifier: MIT
#include "services/analytics_manager.h"

#include <optional>
#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "sdk/analytics.h"
#include "sdk/platform.h"

namespace contrail {

// Passes bus events on to the analytics service. Each subscription leads to a static handler,
// which calls LogEvent with the event's own name, a fixed parameter name and the bus value. As the
// handlers are bound without an object, they touch no manager's state and need none to stay alive.
void AnalyticsManager::OnStart() {
  using Handler = engine::Delegate<int32_t>;
  auto& store = GameEventsSystem<StoreEvents, int32_t>::Instance();
  store.Subscribe(StoreEvents::StorePositionSelected,
                  Handler::From<&AnalyticsManager::OnStorePositionSelected>());
  store.Subscribe(StoreEvents::ItemPurchased, Handler::From<&AnalyticsManager::OnItemPurchased>());
  store.Subscribe(StoreEvents::FreeSkinGiven, Handler::From<&AnalyticsManager::OnFreeSkinGiven>());
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Subscribe(
      GameModeEvent::CoinsCountChanged, Handler::From<&AnalyticsManager::OnCoinsCountChanged>());
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameter, int32_t value) {
  sdk::Analytics* analytics = sdk::Platform::GetAnalytics();
  if (!analytics) return;
  // The event is assembled in buffers kept from the last one; an event logged
  // by a listener while one is on its way gets buffers of its own.
  struct Event {
    std::string name;
    // One element from the start, so parameters[0] can be filled without growing the vector.
    std::vector<sdk::AnalyticsParameter> parameters{1};
    bool busy = false;
  };
  static thread_local Event kept;
  std::optional<Event> own;
  // Reusing kept while it is busy would overwrite the name and value the service is still reading.
  // If logging a purchase makes a listener log a coin change, the second event is built in own and
  // the first stays whole.
  Event& e = kept.busy ? own.emplace() : kept;
  e.busy = true;
  e.name.assign(name);
  e.parameters[0].name.assign(parameter);
  e.parameters[0].value = static_cast<int64_t>(value);
  // Clears busy on an exception too; otherwise later events on this thread would each need new
  // buffers.
  struct Release {
    Event& e;
    ~Release() { e.busy = false; }
  } release{e};
  analytics->LogEvent(e.name, e.parameters);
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
