#pragma once
/// The common base of every channel of the bus: each channel enrols itself in
/// one process-wide list when it comes into being, so tests can clear them all.

namespace contrail {

class EventChannel {
 public:
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

 protected:
  EventChannel();
  /// Channels live for the process and are never unlisted.
  ~EventChannel() = default;

  /// Forgets every entry and handler of the channel.
  virtual void ClearForTests() = 0;

  friend void ResetAllChannelsForTests();
};

/// Clears every channel that exists, as if none had ever been used. Tests
/// only: the running game never clears a channel.
void ResetAllChannelsForTests();

}  // namespace contrail
