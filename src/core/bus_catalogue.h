// SPDX-License-Identifier: MIT
#pragma once
/// The catalogue of the bus: every channel (event enumeration and payload
/// type) and the events it carries, in one table. An event is subscribed and
/// raised only on a channel that lists it: a constant event on any other
/// channel does not compile, and an event known only at run time (a designer's
/// key) is checked when it is used (`BusEvent::Checked`).
///
/// A new event, or an event on a new channel, gets its line here first. The
/// payload's owner also names it for traces (bus_payload.h).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/ads_event.h"
#include "core/character_event.h"
#include "core/enum_traits.h"
#include "core/game_data_keys.h"
#include "core/game_mode_event.h"
#include "core/popup_controller_event.h"
#include "core/setting_event.h"
#include "core/store_events.h"

namespace engine {
class SceneObject;
}

namespace contrail {

struct PopupData;
class SkinData;
class AdsProvider;

/// One channel: enumeration `T`, payload `T2`, and the events it carries.
template <class T, class T2, T... Events>
struct BusChannel {
  using Event = T;
  using Payload = T2;
  static constexpr bool Carries(T event) { return ((event == Events) || ...); }
};

template <class... Channels>
struct BusChannelList {
  /// Whether some channel has enumeration `T` and payload `T2`.
  template <class T, class T2>
  static constexpr bool Lists() {
    return (IsChannel<Channels, T, T2>() || ...);
  }
  /// Whether the channel of `T` and `T2` carries `event`.
  template <class T, class T2>
  static constexpr bool Carries(T event) {
    return (ChannelCarries<Channels, T, T2>(event) || ...);
  }
  /// No pair of enumeration and payload type is listed twice.
  static constexpr bool EachChannelOnce() {
    return ((CountOf<typename Channels::Event, typename Channels::Payload>() == 1) && ...);
  }

 private:
  template <class C, class T, class T2>
  static constexpr bool IsChannel() {
    return std::is_same_v<typename C::Event, T> && std::is_same_v<typename C::Payload, T2>;
  }
  template <class C, class T, class T2>
  static constexpr bool ChannelCarries(T event) {
    if constexpr (IsChannel<C, T, T2>()) {
      return C::Carries(event);
    } else {
      return false;
    }
  }
  template <class T, class T2>
  static constexpr int CountOf() {
    return (static_cast<int>(IsChannel<Channels, T, T2>()) + ...);
  }
};

/// Every channel of the game. An event may sit on more than one channel
/// (`FreeSkinGiven` is heard with a store position and with a skin); events
/// on none (`CoinEarned`, `EnemyDeath`, `OnAdStarted`) cannot be raised at all.
using BusCatalogue = BusChannelList<
    BusChannel<GameModeEvent, bool, GameModeEvent::IsPolicySigned, GameModeEvent::GameStarted,
               GameModeEvent::GameEnded>,
    BusChannel<GameModeEvent, int32_t, GameModeEvent::ScoreChanged, GameModeEvent::CoinsCountChanged>,
    BusChannel<GameModeEvent, std::string, GameModeEvent::RewardedComplited, GameModeEvent::ShowToast>,
    BusChannel<GameModeEvent, engine::SceneObject*, GameModeEvent::InteractionCompleted>,
    BusChannel<AdsEvent, AdsProvider*, AdsEvent::OnAdLoaded, AdsEvent::OnAdFailedToLoad,
               AdsEvent::OnAdOpening, AdsEvent::OnAdRewarded, AdsEvent::OnAdClosed,
               AdsEvent::OnAdLeavingApplication>,
    BusChannel<AdsEvent, float, AdsEvent::BannerHeightCalculated>,
    BusChannel<StoreEvents, int32_t, StoreEvents::FreeSkinGiven, StoreEvents::StorePositionSelected,
               StoreEvents::ItemPurchased>,
    BusChannel<StoreEvents, SkinData*, StoreEvents::FreeSkinGiven>,
    // A skin's key carries the store position of the skin just bought.
    BusChannel<GameDataKeys, int32_t, GameDataKeys::PlatformSkin1, GameDataKeys::PlatformSkin2,
               GameDataKeys::PlatformSkin3, GameDataKeys::PlatformSkin4, GameDataKeys::PlatformSkin5,
               GameDataKeys::PlatformSkin6, GameDataKeys::PlatformSkin7, GameDataKeys::PlatformSkin8,
               GameDataKeys::PlatformSkin9, GameDataKeys::PlatformSkin10, GameDataKeys::PlatformSkin11,
               GameDataKeys::PlatformSkin12, GameDataKeys::PlatformSkin13, GameDataKeys::PlatformSkin14,
               GameDataKeys::PlatformSkin15, GameDataKeys::PlatformSkin16, GameDataKeys::PlatformSkin17,
               GameDataKeys::PlatformSkin18, GameDataKeys::PlatformSkin19, GameDataKeys::PlatformSkin20,
               GameDataKeys::PlatformSkin21, GameDataKeys::CoinAdded>,
    BusChannel<GameDataKeys, engine::SceneObject*, GameDataKeys::ObjectReturnedToPool>,
    BusChannel<CharacterEvent, engine::SceneObject*, CharacterEvent::CharacterDied,
               CharacterEvent::CharacterResetDefault>,
    BusChannel<PopupControllerEvent, PopupData, PopupControllerEvent::OnBack>,
    BusChannel<SettingEvent, bool, SettingEvent::IsMusicEnabledValueChanged,
               SettingEvent::IsSoundEnabledValueChanged, SettingEvent::IsVibroEnabledValueChanged>>;

static_assert(BusCatalogue::EachChannelOnce(), "a channel is listed twice in the bus catalogue");

namespace detail {
/// Called only by a constant event that the catalogue does not list on the
/// channel it is used on, so the compiler's message names the fault.
inline void EventIsNotOnThisChannelOfTheBusCatalogue() {}
}  // namespace detail

/// An event of the channel of `T` and `T2`, checked against the catalogue. A
/// constant converts to it at compile time; a value known only at run time
/// goes through `Checked`.
template <class T, class T2>
class BusEvent {
  static_assert(
      BusCatalogue::Lists<T, T2>(),
      "no channel of the bus catalogue (core/bus_catalogue.h) has this enumeration and payload type");

 public:
  consteval BusEvent(T event) : event_(event) {
    if (!BusCatalogue::Carries<T, T2>(event)) detail::EventIsNotOnThisChannelOfTheBusCatalogue();
  }

  /// `event` as an event of this channel; throws std::invalid_argument, naming
  /// it, when the catalogue does not list it here.
  static BusEvent Checked(T event) {
    if (!BusCatalogue::Carries<T, T2>(event)) {
      std::string enumeration = "?";
      if constexpr (requires { EnumTraits<T>::Name(); }) enumeration = EnumTraits<T>::Name();
      throw std::invalid_argument(enumeration + " " + EnumKeyText(event) +
                                  " is not an event of this channel of the bus catalogue");
    }
    return BusEvent(event, Unchecked{});
  }

  constexpr T Value() const { return event_; }

 private:
  struct Unchecked {};
  constexpr BusEvent(T event, Unchecked) : event_(event) {}

  T event_;
};

}  // namespace contrail
