// SPDX-License-Identifier: MIT
#pragma once
/// The event bus: one channel per pair of event enumeration `T` and payload
/// type `T2`, reached through its instance on the calling thread, that delivers each raise
/// synchronously to the handlers of that event in subscription order.
///
/// Handlers compare equal by receiver and member function, so subscribing twice
/// calls twice and unsubscribing takes out the last equal one. Every event's
/// list begins with the channel's shared do-nothing handler. A raise walks the
/// list as it was when the raise began: handlers may subscribe and unsubscribe
/// anything (themselves included) and that shapes the next raise; a handler may
/// raise further events, which are delivered completely before the outer raise
/// moves on. A raise allocates nothing.
///
/// Which events a channel carries is the catalogue's (bus_catalogue.h): an
/// event the catalogue does not list on the channel does not compile as an
/// argument of Subscribe, UnSubscribe or Raise.
///
/// Lifetime rules. A channel lives as long as its thread (each thread has its
/// own, so sessions on several threads never share a handler), but nothing it
/// holds outlives the session (the runtime) it was set in:
/// - a handler bound to a component (every behaviour) leaves every channel
///   when that component is destroyed, however it is destroyed, so a channel
///   never calls into a dead scene object's behaviour (see delegate.h);
/// - the session's end clears every channel, entries and all handlers (bound
///   to plain objects or callables too), with the thread's other session slots
///   (see engine/session_slots.h); the next session starts on empty channels.
/// A handler bound to anything but a component is its binder's to remove when
/// it goes before the session ends.

#include <cstddef>
#include <map>
#include <string>

#include "core/bus_catalogue.h"
#include "core/bus_observer.h"
#include "core/bus_payload.h"
#include "core/enum_traits.h"
#include "core/event_channel.h"
#include "engine/delegate.h"

namespace contrail {

template <class T, class T2>
class GameEventsSystem final : public EventChannel, public engine::HandlerHolder {
 public:
  using Handler = engine::Delegate<T2>;
  /// An event of this channel (see bus_catalogue.h).
  using Event = BusEvent<T, T2>;

  /// The channel's instance on the calling thread, made on first access and
  /// kept until the thread ends.
  static GameEventsSystem& Instance() {
    static thread_local GameEventsSystem instance;
    return instance;
  }

  /// Appends `subscriber` to the list of `eventType` (also when an equal one is
  /// there already), or with `isSubscribing` false removes the last handler
  /// equal to it. An absent handler changes nothing; otherwise the event gets
  /// its entry (holding the do-nothing handler) even by an unsubscription.
  /// A handler bound to a component is dropped when the component is destroyed.
  void Subscribe(Event eventType, const Handler& subscriber, bool isSubscribing = true) {
    if (!subscriber) return;
    engine::MulticastDelegate<T2>& list = Entry(eventType.Value());
    if (isSubscribing) {
      list.Add(subscriber);
      if (engine::HandlerReceiver* receiver = subscriber.TrackedReceiver()) receiver->NoteHolder(*this);
    } else {
      list.Remove(subscriber);
    }
  }

  void UnSubscribe(Event eventType, const Handler& subscriber) { Subscribe(eventType, subscriber, false); }

  /// Delivers `data` to every handler of `eventType` before returning; an event
  /// that never had an entry delivers nothing. A handler that throws ends the
  /// raise, and the failure goes on to the raiser.
  void Raise(Event eventType, T2 data) {
    if (BusObserver* observer = GetBusObserver()) [[unlikely]] {
      Report(*observer, eventType.Value(), data);
    }
    auto it = _eventsListeners.find(eventType.Value());
    if (it == _eventsListeners.end()) return;
    it->second.Invoke(data);
  }

  /// Whether `eventType` has ever been subscribed or unsubscribed here.
  bool HasEntry(T eventType) const { return _eventsListeners.count(eventType) != 0; }

  /// Handlers a raise of `eventType` would call now, the do-nothing one
  /// included; 0 when the event has no entry.
  size_t HandlerCount(T eventType) const {
    auto it = _eventsListeners.find(eventType);
    return it == _eventsListeners.end() ? 0 : it->second.Count();
  }

 private:
  GameEventsSystem() = default;
  ~GameEventsSystem() = default;

  static void DoNothing(T2) {}

  /// Shared by every entry of every instance of this channel type.
  static const Handler& DoNothingHandler() {
    static const Handler handler = Handler::template From<&GameEventsSystem::DoNothing>();
    return handler;
  }

  engine::MulticastDelegate<T2>& Entry(T eventType) {
    auto it = _eventsListeners.find(eventType);
    if (it == _eventsListeners.end()) {
      it = _eventsListeners.emplace(eventType, engine::MulticastDelegate<T2>()).first;
      it->second.Add(DoNothingHandler());
    }
    return it->second;
  }

  static void Report(BusObserver& observer, T eventType, const T2& data) {
    const char* enumeration = "?";
    if constexpr (requires { EnumTraits<T>::Name(); }) enumeration = EnumTraits<T>::Name();
    std::string eventName;
    if constexpr (requires { ToString(eventType); }) {
      eventName = EnumKeyText(eventType);
    } else {
      eventName = "?";
    }
    std::string payloadText;
    if constexpr (requires { BusPayloadText(data); }) {
      payloadText = BusPayloadText(data);
    } else {
      payloadText = "?";
    }
    observer.OnRaise(enumeration, BusPayloadTypeName<T2>::value, eventName.c_str(), payloadText);
  }

  void Clear() override { _eventsListeners.clear(); }

  void ReleaseReceiver(const engine::HandlerReceiver& receiver) override {
    for (auto& entry : _eventsListeners) entry.second.RemoveBoundTo(receiver);
  }

  std::map<T, engine::MulticastDelegate<T2>> _eventsListeners;
};

}  // namespace contrail
