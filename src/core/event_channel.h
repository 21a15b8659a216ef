// SPDX-License-Identifier: MIT
#pragma once
/// The common base of every channel of the bus: each channel enrols itself in
/// its thread's list when it comes into being, so the session's end can clear
/// them all (see engine/session_slots.h).

namespace contrail {

class EventChannel {
 public:
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

 protected:
  EventChannel();
  /// Channels live as long as their thread; one leaves the list as it goes.
  ~EventChannel();

  /// Forgets every entry and handler of the channel.
  virtual void Clear() = 0;

 private:
  /// Clears every channel of the calling thread, as if none had ever been used.
  static void ClearAll();

  EventChannel* next_ = nullptr;
};

}  // namespace contrail
