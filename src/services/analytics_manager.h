// SPDX-License-Identifier: MIT
#pragma once
/// Forwards the store's news and changes of the coin balance to the analytics
/// service, one analytics event per bus event, named after the bus event.

#include <cstdint>
#include <string_view>

#include "engine/behaviour.h"

namespace contrail {

class AnalyticsManager : public engine::Behaviour {
 public:
  /// Logs `name` with one parameter holding `value` widened to 64 bits; does
  /// nothing when no analytics service is installed. Once warm it allocates
  /// nothing: a coin picked up in play logs an event.
  static void LogEvent(std::string_view name, std::string_view parameter, int32_t value);

 protected:
  void OnStart() override;

 private:
  // Shared by every manager and never unsubscribed.
  static void OnStorePositionSelected(int32_t position);
  static void OnItemPurchased(int32_t position);
  static void OnFreeSkinGiven(int32_t payload);
  static void OnCoinsCountChanged(int32_t balance);

  ENGINE_COMPONENT(AnalyticsManager)
};

}  // namespace contrail
