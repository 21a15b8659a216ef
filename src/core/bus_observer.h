// SPDX-License-Identifier: MIT
#pragma once
/// A listener of every raise on every channel of the calling thread's bus,
/// for traces. Raises cost nothing beyond one pointer test while none is set.

#include <string>

#include "engine/session_slots.h"

namespace contrail {

class BusObserver {
 public:
  virtual ~BusObserver() = default;
  /// Called at the start of every raise, before any handler runs (so a raise
  /// made by a handler is reported after the raise that caused it).
  /// `enumeration` is the event enumeration's name ("GameModeEvent"),
  /// `payloadType` the payload's kind ("bool", "int", "float", "string",
  /// "object", "PopupData", "SkinData", "AdsProvider"), `eventName` the
  /// event's member name and `payloadText` the payload as a trace prints it.
  virtual void OnRaise(const char* enumeration, const char* payloadType, const char* eventName,
                       const std::string& payloadText) = 0;
};

namespace detail {
inline thread_local BusObserver* busObserver = nullptr;
inline void ForgetBusObserver() { busObserver = nullptr; }
}  // namespace detail

/// Installs the observer (null removes it). The observer is not owned; clear
/// it before it goes away (the session's end clears it too).
inline void SetBusObserver(BusObserver* observer) {
  detail::busObserver = observer;
  engine::ResetAtSessionEnd(&detail::ForgetBusObserver);
}
inline BusObserver* GetBusObserver() { return detail::busObserver; }

}  // namespace contrail
