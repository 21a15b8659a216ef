#include "core/event_channel.h"

#include <vector>

namespace contrail {

namespace {
std::vector<EventChannel*>& Channels() {
  // Never destroyed: channels are function-local statics too, and may be
  // reached during the process's teardown.
  static auto* channels = new std::vector<EventChannel*>();
  return *channels;
}
}  // namespace

EventChannel::EventChannel() { Channels().push_back(this); }

void ResetAllChannelsForTests() {
  for (EventChannel* channel : Channels()) channel->ClearForTests();
}

}  // namespace contrail
