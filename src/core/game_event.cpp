// SPDX-License-Identifier: MIT
#include "core/game_event.h"

#include <algorithm>

#include "core/game_event_listener.h"

namespace contrail {

void GameEvent::RegisterListener(GameEventListener* gameEventListener) {
  listeners.push_back(gameEventListener);
}

void GameEvent::UnRegisterListener(GameEventListener* gameEventListener) {
  auto it = std::find(listeners.begin(), listeners.end(), gameEventListener);
  if (it != listeners.end()) listeners.erase(it);
}

void GameEvent::Raise() {
  // A response may take listeners out (itself or others) while this walks; the
  // index is kept inside the list as it shrinks.
  for (size_t i = listeners.size(); i-- > 0;) {
    if (i >= listeners.size()) {
      if (listeners.empty()) break;
      i = listeners.size() - 1;
    }
    if (GameEventListener* listener = listeners[i]) listener->OnEventRaised();
  }
}

}  // namespace contrail
