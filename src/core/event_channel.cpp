// SPDX-License-Identifier: MIT
#include "core/event_channel.h"

#include "engine/session_slots.h"

namespace contrail {

namespace {
// The thread's channels, linked through the channels themselves: a plain
// pointer needs no destruction, so it is still there while the thread's
// channels go at its end.
thread_local EventChannel* t_channels = nullptr;
}  // namespace

EventChannel::EventChannel() : next_(t_channels) {
  t_channels = this;
  // A session's handlers and entries end with it: the next session's channels
  // start as the first one's did.
  engine::ResetAtSessionEnd(&EventChannel::ClearAll);
}

EventChannel::~EventChannel() {
  for (EventChannel** link = &t_channels; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

void EventChannel::ClearAll() {
  for (EventChannel* channel = t_channels; channel; channel = channel->next_) channel->Clear();
}

}  // namespace contrail
