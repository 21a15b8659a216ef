// SPDX-License-Identifier: MIT
#include "engine/ui_event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scroll_snap.h"

namespace engine {

// Turns touches into widget calls and remembers, per finger, which widgets took it. Process
// gathers the graphics once, then passes touches by phase to Began, Held or Finished, which
// hit-test against that shared list. HitTest refreshes the list itself, while HitTestCollected
// relies on one already gathered. Widget calls can run listeners that alter the scene or the
// tracked fingers, so stored widget pointers go through Alive and a finger leaves the list before
// it is finished.
SceneObject* UiEventSystem::HitTest(Vec2 screenPoint) {
  CollectUiGraphics(Object().GetScene(), graphics_);
  return HitTestCollected(screenPoint);
}

SceneObject* UiEventSystem::HitTestCollected(Vec2 p) const {
  // Back to front in draw order, so the last one drawn that holds the point wins.
  for (size_t i = graphics_.size(); i-- > 0;) {
    const UiGraphic& g = graphics_[i];
    if (g.raycastTarget && g.rect.Contains(p)) return g.object;
  }
  return nullptr;
}

// Compares addresses only and never reads through `b`, so a pointer kept from an earlier frame can
// be passed even if its widget is gone. It must come before any call on a stored widget.
bool UiEventSystem::Alive(const Behaviour* b) const {
  if (!b) return false;
  const auto& all = Object().GetScene().Behaviours();
  return std::find(all.begin(), all.end(), b) != all.end();
}

UiEventSystem::Finger* UiEventSystem::Find(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

void UiEventSystem::Forget(int id) {
  fingers_.erase(
      std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
      fingers_.end());
}

void UiEventSystem::Process() {
  const Input& input = Runtime::Get().GetInput();
  const int n = input.TouchCount();
  // With no touches but fingers still tracked, the work must go on: those fingers have to be let
  // go below.
  if (n == 0 && fingers_.empty()) return;
  CollectUiGraphics(Object().GetScene(), graphics_);
  // Began and Held set the mark again; a finger still unmarked after the touch loop had no touch
  // this frame.
  for (Finger& f : fingers_) f.seen = false;

  for (int i = 0; i < n; ++i) {
    const Touch& t = input.GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        Began(t);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        Finger* f = Find(t.fingerId);
        if (!f) {
          // A finger that was down before we listened: track it from here.
          fingers_.push_back(Finger{t.fingerId});
          f = &fingers_.back();
          f->start = f->last = t.position;
        }
        f->seen = true;
        Held(*f, t);
        break;
      }
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (Finger* found = Find(t.fingerId)) {
          // Listeners run inside Finished and may change the tracked fingers.
          Finger f = *found;
          // Removed before Finished runs, so a listener that disables this component cannot make
          // OnDisable finish the same finger twice.
          Forget(t.fingerId);
          f.last = t.position;
          const Vec2 at = t.position;
          Finished(f, t.phase == TouchPhase::Ended ? &at : nullptr);
        }
        break;
    }
  }

  // A finger that is gone without an end (the source changed, say) is let go.
  for (size_t i = fingers_.size(); i-- > 0;) {
    // Finished may have emptied the list through a listener, so the index is checked again before
    // it is used.
    if (i >= fingers_.size() || fingers_[i].seen) continue;
    Finger f = fingers_[i];
    fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
    Finished(f, nullptr);
  }
}

void UiEventSystem::Began(const Touch& t) {
  // An id that begins again while still tracked ends its old touch as a cancel, without a click,
  // so one id never has two entries.
  if (Finger* found = Find(t.fingerId)) {
    Finger old = *found;
    Forget(t.fingerId);
    Finished(old, nullptr);
  }
  Finger f;
  f.id = t.fingerId;
  f.start = f.last = t.position;
  f.seen = true;
  SceneObject* hit = HitTestCollected(t.position);
  // The nearest widget up from what was hit takes the touch.
  for (SceneObject* o = hit; o; o = o->Parent()) {
    auto* button = o->GetComponent<Button>();
    auto* area = o->GetComponent<PressArea>();
    auto* stick = o->GetComponent<Joystick>();
    if (button && button->IsActiveAndEnabled() && button->interactable) f.button = button;
    if (area && area->IsActiveAndEnabled()) f.area = area;
    if (stick && stick->IsActiveAndEnabled()) f.joystick = stick;
    // Checked after all three lookups, so widgets sharing one object take the touch together,
    // while those on parents are left out.
    if (f.button || f.area || f.joystick) break;
  }
  // A press on a popup that has only just come up is no press: its release presses nothing either.
  Input& input = Runtime::Get().GetInput();
  const bool guarded = f.button && !input.MayPress(f.button->Object());
  if (guarded) f.button = nullptr;
  // Searched from the hit object separately from the widgets above, so a button inside a scroll
  // view holds both until the finger either drags or lifts.
  f.scroll = hit ? FindInParents<ScrollSnap>(hit) : nullptr;
  // Noted only when nothing else took the touch; a guarded button inside a scroll view can still
  // start a drag.
  if (guarded && !f.area && !f.joystick && !f.scroll) input.NoteGuardedTouch(t.fingerId);
  // The list gets its copy before the widgets are told, and the calls below use the local one, so
  // they do not depend on the list staying unchanged.
  fingers_.push_back(f);
  if (f.button) f.button->SetPressed(true);
  if (f.area) f.area->Press();
  if (f.joystick) f.joystick->OnDrag(t.position);
}

void UiEventSystem::Held(Finger& f, const Touch& t) {
  f.last = t.position;
  // A joystick has the finger to itself: the return below skips scrolling and the search for
  // another joystick, even in the frame where the stick is dropped.
  if (f.joystick) {
    if (Alive(f.joystick) && f.joystick->IsActiveAndEnabled()) {
      f.joystick->OnDrag(t.position);
    } else {
      f.joystick = nullptr;
    }
    return;
  }
  if (f.scroll && !Alive(f.scroll)) f.scroll = nullptr;
  // Only sideways travel from the start counts, and it must exceed the threshold: with 10, a start
  // at x = 100 scrolls at 111 but not at 110.
  if (f.scroll && !f.scrolling && std::fabs(t.position.x - f.start.x) > dragThreshold &&
      f.scroll->IsActiveAndEnabled()) {
    f.scrolling = true;
    if (f.button && Alive(f.button)) f.button->SetPressed(false);
    // Dropping the button here is what keeps the release from clicking it once the drag has begun.
    f.button = nullptr;
    f.scroll->BeginDrag(f.start);
  }
  if (f.scrolling) {
    f.scroll->Drag(t.position);
    return;
  }
  // Only a finger holding no button or press area can slide onto a joystick.
  if (!f.button && !f.area && !f.scrolling) {
    SceneObject* hit = HitTestCollected(t.position);
    if (auto* stick = hit ? FindInParents<Joystick>(hit) : nullptr) {
      f.joystick = stick;
      stick->OnDrag(t.position);
    }
  }
}

void UiEventSystem::Finished(const Finger& given, const Vec2* clickAt) {
  Finger f = given;
  // A quick flick may lift before any move was seen: it still scrolls.
  if (clickAt && f.scroll && !f.scrolling && Alive(f.scroll) && f.scroll->IsActiveAndEnabled() &&
      std::fabs(clickAt->x - f.start.x) > dragThreshold) {
    f.scrolling = true;
    if (f.button && Alive(f.button)) f.button->SetPressed(false);
    f.button = nullptr;
    f.scroll->BeginDrag(f.start);
  }
  if (f.button && Alive(f.button)) {
    // Read before the press is cleared, since a button that something else has unpressed meanwhile
    // must not click.
    const bool wasPressed = f.button->IsPressed();
    f.button->SetPressed(false);
    if (clickAt && wasPressed && f.button->IsActiveAndEnabled()) {
      SceneObject* hit = HitTestCollected(*clickAt);
      // The lift may land on a child of the button, such as its label, so the nearest button above
      // the hit is compared.
      if (hit && FindInParents<Button>(hit) == f.button) f.button->Click();
    }
  }
  if (f.area && Alive(f.area)) f.area->Release();
  if (f.joystick && Alive(f.joystick)) f.joystick->OnRelease();
  if (f.scrolling && f.scroll && Alive(f.scroll)) f.scroll->EndDrag(clickAt ? *clickAt : f.last);
}

void UiEventSystem::OnDisable() {
  std::vector<Finger> gone;
  // Emptying the list first means listeners find no tracked fingers; the null position then
  // releases widgets without clicking.
  gone.swap(fingers_);
  for (Finger& f : gone) Finished(f, nullptr);
}

}  // namespace engine
