#include "core/event_channel.h"

#include <vector>

#include "engine/session_slots.h"

namespace contrail {

namespace {
std::vector<EventChannel*>& Channels() {
  // Never destroyed: channels are function-local statics too, and may be
  // reached during the process's teardown.
  static auto* channels = new std::vector<EventChannel*>();
  return *channels;
}
}  // namespace

EventChannel::EventChannel() {
  Channels().push_back(this);
  // A session's handlers and entries end with it: the next session's channels
  // start as the first one's did.
  engine::ResetAtSessionEnd(&EventChannel::ClearAll);
}

void EventChannel::ClearAll() {
  for (EventChannel* channel : Channels()) channel->Clear();
}

}  // namespace contrail
