// SPDX-License-Identifier: MIT
#pragma once
/// Put one on an object of the scene; it works in its frame hook.
/// Turns each frame's touches into widget events: a touch is matched to the
/// topmost visible raycast target under it, and the widget it belongs to
/// (the target's object or the nearest parent with a widget) hears it.
///
/// - Button: a touch that begins on it presses it; its end on the same button
///   clicks it; ending elsewhere or a cancel does not.
/// - PressArea: a touch that begins on it presses it; its end or cancel
///   releases it, wherever the finger is then.
/// - Joystick: a touch on it drags it until the finger lifts; a finger that
///   is held elsewhere and comes onto a joystick takes it (the joystick may
///   be moved under a finger that has just touched down).
/// - ScrollSnap: a touch that begins inside a scroll view and moves farther
///   than dragThreshold sideways drags the view (and no longer clicks the
///   button it began on).

#include <vector>

#include "engine/behaviour.h"
#include "engine/canvas.h"
#include "engine/math.h"
#include "engine/scene_object.h"

namespace engine {

class Button;
class PressArea;
class Joystick;
class ScrollSnap;
struct Touch;

class UiEventSystem : public Behaviour {
 public:
  /// Pixels a finger travels before a scroll view takes it over.
  float dragThreshold = 10.0f;

  /// The topmost visible raycast target at `screenPoint` (pixels), or null.
  SceneObject* HitTest(Vec2 screenPoint);

  /// Handles the touches of the current frame (the frame hook calls it).
  void Process();

  /// Fingers currently tracked (tests read it).
  size_t TrackedFingerCount() const { return fingers_.size(); }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnFrame() override { Process(); }
  void OnDisable() override;

 private:
  struct Finger {
    int id = 0;
    Button* button = nullptr;
    PressArea* area = nullptr;
    Joystick* joystick = nullptr;
    ScrollSnap* scroll = nullptr;
    bool scrolling = false;
    bool seen = false;
    Vec2 start{0.0f};
    Vec2 last{0.0f};
  };

  SceneObject* HitTestCollected(Vec2 screenPoint) const;
  bool Alive(const Behaviour* b) const;
  void Began(const Touch& t);
  void Held(Finger& f, const Touch& t);
  /// Ends the finger's part in its widgets; `clickAt` is where it lifted, or
  /// null for a cancel.
  void Finished(const Finger& f, const Vec2* clickAt);
  Finger* Find(int id);
  void Forget(int id);

  std::vector<UiGraphic> graphics_;
  std::vector<Finger> fingers_;

  ENGINE_COMPONENT(UiEventSystem)
};

/// Nearest component of type T on `obj` or a parent that is active and
/// enabled, or null.
template <class T>
T* FindInParents(SceneObject* obj) {
  for (SceneObject* o = obj; o; o = o->Parent()) {
    auto* c = o->GetComponent<T>();
    if (c && c->IsActiveAndEnabled()) return c;
  }
  return nullptr;
}

}  // namespace engine
