// SPDX-License-Identifier: MIT
#pragma once
/// The interface of behaviours that want to hear when their object is handed
/// out of its pool or taken back.

namespace contrail {

class Poolable {
 public:
  virtual ~Poolable() = default;
  /// Puts the behaviour back in its starting state (after OnObtain).
  virtual void ResetDefault() = 0;
  /// The object is going back to its pool.
  virtual void OnFree() = 0;
  /// The object has just been handed out.
  virtual void OnObtain() = 0;
};

}  // namespace contrail
