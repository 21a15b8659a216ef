// SPDX-License-Identifier: MIT
#pragma once
/// A designer's event asset: listeners register with it while enabled, and
/// raising it calls their responses, the most recently registered first.

#include <vector>

namespace contrail {

class GameEventListener;

class GameEvent {
 public:
  /// Appends the listener; one registered twice responds twice.
  void RegisterListener(GameEventListener* gameEventListener);
  /// Removes the first occurrence of the listener, if any.
  void UnRegisterListener(GameEventListener* gameEventListener);
  /// Calls the listeners from the last registered to the first.
  void Raise();

  /// Not owned; listeners take themselves out when disabled or destroyed.
  std::vector<GameEventListener*> listeners;
};

}  // namespace contrail
