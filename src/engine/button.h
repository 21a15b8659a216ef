// SPDX-License-Identifier: MIT
#pragma once
/// A tappable UI button: a touch that begins and ends on it runs its click
/// listeners. Its object needs a RectTransform and a raycast-target graphic
/// (an Image, usually) on it or on a child for touches to find it.

#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"

namespace engine {

class Scene;

class Button : public Behaviour {
 public:
  MulticastDelegate<> onClick;
  /// A button that is not interactable ignores taps and clicks.
  bool interactable = true;

  /// Runs the click listeners now, as a tap would; returns false (and runs
  /// nothing) when the button is disabled or not interactable.
  bool Click();
  /// A finger is down on the button (for drawing it pressed).
  bool IsPressed() const { return pressed_; }
  /// Set by the event system as fingers go down on and up from the button.
  void SetPressed(bool pressed) { pressed_ = pressed; }

  void VisitReferences(ReferenceVisitor& v) override { v(onClick); }

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;

  ENGINE_COMPONENT(Button)
};

/// True when the object and every parent are active: what the player can see
/// and tap.
bool IsVisible(const SceneObject& object);

/// The button on the live object named `name` (the first such object in
/// creation order that carries a button), visible or not; null if none. The
/// name is compared in place, so a lookup from literal text allocates nothing
/// (the pilot looks buttons up every frame).
Button* FindButton(const Scene& scene, std::string_view name);

enum class ClickResult { Clicked, NoSuchButton, NotVisible, NotInteractable };

/// Clicks the button named `name` as a tap would, if it exists and is
/// visible. A button that is there and visible but not interactable (or
/// disabled) is not clicked.
ClickResult ClickButton(const Scene& scene, std::string_view name);

}  // namespace engine
