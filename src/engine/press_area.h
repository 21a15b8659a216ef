// SPDX-License-Identifier: MIT
#pragma once
/// A screen area that reports presses and releases (the steering areas): a
/// touch that begins on it presses it, the end or cancel of that touch
/// releases it. Every finger presses and releases on its own, so two fingers
/// give two presses. Its object needs a RectTransform; the area takes touches
/// itself, with or without a picture.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"

namespace engine {

class Scene;

class PressArea : public Behaviour {
 public:
  MulticastDelegate<> onPress;
  MulticastDelegate<> onRelease;
  /// Touches land on the area (turn off to let them through).
  bool raycastTarget = true;

  /// One more press (a finger or a script holding it); runs onPress.
  void Press();
  /// Ends one press and runs onRelease; does nothing when not pressed.
  void Release();
  bool IsPressed() const { return pressCount_ > 0; }
  int PressCount() const { return pressCount_; }

  void VisitReferences(ReferenceVisitor& v) override {
    v(onPress);
    v(onRelease);
  }

 protected:
  /// An area that disappears while held lets go of every press, so that no
  /// press outlives the finger that can no longer lift off it.
  void OnDisable() override;

 private:
  int pressCount_ = 0;

  ENGINE_COMPONENT(PressArea)
};

/// The press area on the live object named `name`, or null.
PressArea* FindPressArea(const Scene& scene, const std::string& name);

}  // namespace engine
