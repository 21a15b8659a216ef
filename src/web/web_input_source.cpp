// SPDX-License-Identifier: MIT
#include "web/web_input_source.h"

#include <emscripten/html5.h>

#include <algorithm>

#include "engine/button.h"
#include "engine/press_area.h"

namespace web {

namespace {

using engine::TouchPhase;

// Turns the canvas's touch and mouse events and the window's key events into fingers and keys that
// wait until the engine polls. The handlers get the source back from their user pointer and pass
// each event to it. Finger and mouse points go through the viewport into `fingers_`, keys go into
// `queue_`, and `Poll` joins the two. Steering keys also act at once, pressing an area as the
// event arrives. `ReleaseAll` clears what is held in every one of these paths.
enum class Steering { None, Left, Right };

struct KeyMeaning {
  const char* code;
  engine::Key key;
  Steering steering;
};

// A row's index is also its bit in `heldKeys_`, so steering rows must stay within the first 32.
// The codes name a key's place on the board, whatever letter the layout gives it.
constexpr KeyMeaning kKeys[] = {
    {"Escape", engine::Key::Back, Steering::None},
    {"BrowserBack", engine::Key::Back, Steering::None},
    {"KeyS", engine::Key::S, Steering::None},
    {"ArrowLeft", engine::Key::Left, Steering::Left},
    {"ArrowRight", engine::Key::Right, Steering::Right},
    {"ArrowUp", engine::Key::Up, Steering::None},
    {"ArrowDown", engine::Key::Down, Steering::None},
    {"KeyA", engine::Key::A, Steering::Left},
    {"KeyD", engine::Key::D, Steering::Right},
    {"Space", engine::Key::Space, Steering::None},
    {"Enter", engine::Key::Enter, Steering::None},
    {"NumpadEnter", engine::Key::Enter, Steering::None},
};

WebInputSource* Self(void* user) { return static_cast<WebInputSource*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  TouchPhase phase = TouchPhase::Moved;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = TouchPhase::Began;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = TouchPhase::Ended;
  if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = TouchPhase::Canceled;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that are down but had no part in this event.
    if (!t.isChanged) continue;
    Self(user)->TouchChanged(t.identifier, phase,
                             {static_cast<float>(t.targetX), static_cast<float>(t.targetY)});
  }
  return EM_TRUE;  // no scrolling, zooming or emulated mouse
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  // Only button 0 presses or releases; moves pass here and `Mouse` drops those without a press.
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  TouchPhase phase = TouchPhase::Moved;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) phase = TouchPhase::Began;
  // A release outside the canvas would not be heard here, so leaving it ends the press.
  if (type == EMSCRIPTEN_EVENT_MOUSEUP || type == EMSCRIPTEN_EVENT_MOUSELEAVE) phase = TouchPhase::Ended;
  Self(user)->Mouse(phase, {static_cast<float>(e->targetX), static_cast<float>(e->targetY)});
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  // True stops the browser's own action, such as scrolling on Space; keys the game has no use for
  // keep theirs.
  return Self(user)->KeyChanged(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE : EM_FALSE;
}

// Sets the page's handlers to this source (or, with null, takes them away).
void Listen(const char* c, WebInputSource* self) {
  const auto touch = self ? OnTouch : nullptr;
  const auto mouse = self ? OnMouse : nullptr;
  const auto key = self ? OnKey : nullptr;
  emscripten_set_touchstart_callback(c, self, EM_FALSE, touch);
  emscripten_set_touchmove_callback(c, self, EM_FALSE, touch);
  emscripten_set_touchend_callback(c, self, EM_FALSE, touch);
  emscripten_set_touchcancel_callback(c, self, EM_FALSE, touch);
  emscripten_set_mousedown_callback(c, self, EM_FALSE, mouse);
  emscripten_set_mousemove_callback(c, self, EM_FALSE, mouse);
  emscripten_set_mouseup_callback(c, self, EM_FALSE, mouse);
  emscripten_set_mouseleave_callback(c, self, EM_FALSE, mouse);
  // Keys are heard on the window, so the canvas need not have the focus.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, key);
}

}  // namespace

WebInputSource::WebInputSource(const render::GameViewport& viewport, const char* canvasSelector)
    : viewport_(viewport), canvas_(canvasSelector) {
  Listen(canvas_.c_str(), this);
}

// The handlers hold a bare pointer to this object, so they must go before it does.
WebInputSource::~WebInputSource() { Listen(canvas_.c_str(), nullptr); }

// A key already down does not press a new area: its side must first be fully let go.
void WebInputSource::SetSteeringAreas(engine::PressArea* left, engine::PressArea* right) {
  areas_[0] = left;
  areas_[1] = right;
  areaPressed_[0] = areaPressed_[1] = false;
}

void WebInputSource::TouchChanged(long identifier, TouchPhase phase, engine::Vec2 point) {
  auto known = std::find_if(touchFingers_.begin(), touchFingers_.end(),
                            [&](const auto& f) { return f.first == identifier; });
  int id = known == touchFingers_.end() ? 0 : known->second;
  // The browser may number a touch 0, which here is the mouse, so each touch gets its own id:
  // identifier 0 can become finger 1.
  if (phase == TouchPhase::Began && id == 0) {
    id = nextFinger_++;
    if (nextFinger_ > 1000000) nextFinger_ = 1;
    touchFingers_.emplace_back(identifier, id);
  }
  // A move or end of an unknown touch, as after `ReleaseAll`, is dropped.
  if (id == 0) return;
  fingers_.Finger(id, phase, viewport_.WindowToScreen(point));
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
    touchFingers_.erase(std::remove_if(touchFingers_.begin(), touchFingers_.end(),
                                       [&](const auto& f) { return f.first == identifier; }),
                        touchFingers_.end());
  }
}

void WebInputSource::Mouse(TouchPhase phase, engine::Vec2 point) {
  if (phase == TouchPhase::Began) {
    mouseDown_ = true;
  } else if (!mouseDown_) {
    // Hovering, or leaving after the button is up, is no touch.
    return;
  } else if (phase == TouchPhase::Ended) {
    mouseDown_ = false;
  }
  fingers_.Finger(0, phase, viewport_.WindowToScreen(point));
}

bool WebInputSource::KeyChanged(const std::string& code, bool down, bool repeat) {
  for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i) {
    const KeyMeaning& k = kKeys[i];
    if (code != k.code) continue;
    // Auto-repeat keeps the key held but adds no new press.
    if (down && !repeat) queue_.PressKey(k.key);
    queue_.SetKeyHeld(k.key, down);
    if (k.steering == Steering::Left) Steer(0, i, down);
    if (k.steering == Steering::Right) Steer(1, i, down);
    return true;
  }
  return false;
}

// With ArrowLeft (row 3) down the bits are 8, and adding KeyA (row 7) makes 136 without a second
// press. Letting go of ArrowLeft leaves 128, still pressed; only 0 releases the area.
void WebInputSource::Steer(int s, int key, bool down) {
  const unsigned before = heldKeys_[s];
  heldKeys_[s] = down ? before | (1u << key) : before & ~(1u << key);
  engine::PressArea* area = areas_[s];
  if (before == 0 && heldKeys_[s] != 0) {
    // As with a finger, an area the player cannot see takes no press.
    if (area && area->IsActiveAndEnabled() && engine::IsVisible(area->Object())) {
      area->Press();
      areaPressed_[s] = true;
    }
  } else if (before != 0 && heldKeys_[s] == 0) {
    // An area that was hidden when the key went down got no press, so it gets no release.
    if (area && areaPressed_[s]) area->Release();
    areaPressed_[s] = false;
  }
}

void WebInputSource::ReleaseAll() {
  fingers_.CancelAll();
  touchFingers_.clear();
  mouseDown_ = false;
  for (int s = 0; s < 2; ++s) {
    if (heldKeys_[s] && areas_[s] && areaPressed_[s]) areas_[s]->Release();
    heldKeys_[s] = 0;
    areaPressed_[s] = false;
  }
  // Key-ups may never arrive once the focus is gone, so every key is let go here.
  for (size_t k = 0; k < engine::kKeyCount; ++k) queue_.SetKeyHeld(static_cast<engine::Key>(k), false);
}

void WebInputSource::Poll(engine::InputFrame& frame) {
  // Fingers go in first, so that this same frame carries them.
  fingers_.MoveInto(queue_);
  queue_.Poll(frame);
}

}  // namespace web
