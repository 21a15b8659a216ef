// SPDX-License-Identifier: MIT
#include "engine/input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// Turns names into keys and touch phases, and gathers the input of each frame. Input::BeginFrame
// clears what lasts one frame and lets the source's Poll fill frame_, which the getters read until
// the next call. The headless source collects queued touches and key presses between polls and
// carries fingers and held keys over from one to the next. This table is indexed by the value of
// Key, so its order must follow the enum's.
constexpr const char* kKeyNames[kKeyCount] = {"back", "s",     "left",  "right", "a",  "d",
                                              "f11",  "space", "enter", "pause", "up", "down"};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values, which a plain char may hold, hence the casts.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsFinal(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

const char* KeyName(Key key) {
  const size_t k = static_cast<size_t>(key);
  return k < kKeyCount ? kKeyNames[k] : "?";
}

bool ParseKey(std::string_view name, Key& key) {
  for (size_t k = 0; k < kKeyCount; ++k) {
    if (EqualsNoCase(name, kKeyNames[k])) {
      key = static_cast<Key>(k);
      return true;
    }
  }
  // The Back key of a phone is Escape on a keyboard.
  if (EqualsNoCase(name, "escape")) {
    key = Key::Back;
    return true;
  }
  return false;
}

bool ParseTouchPhase(std::string_view name, TouchPhase& phase) {
  static constexpr std::pair<const char*, TouchPhase> kPhases[] = {
      {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},
      {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
      {"canceled", TouchPhase::Canceled},     {"cancelled", TouchPhase::Canceled}};
  for (const auto& [text, p] : kPhases) {
    if (EqualsNoCase(name, text)) {
      phase = p;
      return true;
    }
  }
  return false;
}

void HeadlessInputSource::Poll(InputFrame& frame) {
  // Fingers that ended last frame have left the screen.
  fingers_.erase(
      std::remove_if(fingers_.begin(), fingers_.end(), [](const Touch& t) { return IsFinal(t.phase); }),
      fingers_.end());
  // Done before the new changes are applied, so only fingers without one stay Stationary.
  for (Touch& t : fingers_) t.phase = TouchPhase::Stationary;

  // Changes held back from the last frame come first, then the new ones.
  pending_.swap(deferred_);
  // The swap leaves deferred_ empty, as pending_ was cleared at the end of the last poll, so the
  // loop can fill it again.
  pending_.insert(pending_.end(), queued_.begin(), queued_.end());
  queued_.clear();
  changed_.clear();
  for (const Touch& t : pending_) {
    // Began, Moved and Ended queued together for one finger come out over three polls, in that
    // order: the first is applied and the other two are deferred, then one more each time.
    if (std::find(changed_.begin(), changed_.end(), t.fingerId) != changed_.end()) {
      deferred_.push_back(t);
      continue;
    }
    changed_.push_back(t.fingerId);
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Touch& f) { return f.fingerId == t.fingerId; });
    if (it != fingers_.end()) {
      *it = t;
    } else {
      // A finger not yet known is added whatever its phase, so even a lone Ended is reported for
      // one frame.
      fingers_.push_back(t);
    }
  }
  pending_.clear();

  frame.touches.insert(frame.touches.end(), fingers_.begin(), fingers_.end());
  for (size_t k = 0; k < kKeyCount; ++k) {
    frame.down[k] = pressed_[k];
    frame.held[k] = held_[k];
  }
  // Only presses are used up here; held_ lasts until SetKeyHeld changes it.
  pressed_.fill(false);
}

Input::Input() { SetSource(nullptr); }
Input::~Input() = default;

void Input::BeginFrame() {
  guardedTouches_ = 0;
  guardedKeys_ = false;
  // Emptied before the poll because the headless source appends its touches.
  frame_.touches.clear();
  frame_.down.fill(false);
  frame_.rawKeyDown.clear();
  frame_.rawButtonDown.clear();
  source_->Poll(frame_);
}

const Touch& Input::GetTouch(int index) const {
  // Static, so that the returned reference outlives the call.
  static const Touch kNone{-1, TouchPhase::Canceled, Vec2(0.0f)};
  if (index < 0 || index >= TouchCount()) return kNone;
  return frame_.touches[static_cast<size_t>(index)];
}

void Input::SetScreenSize(float width, float height) {
  if (width <= 0.0f || height <= 0.0f) return;
  screenWidth_ = width;
  screenHeight_ = height;
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  if (!source) {
    auto headless = std::make_unique<HeadlessInputSource>();
    headless_ = headless.get();
    source_ = std::move(headless);
  } else {
    // Has to come before the move, which leaves source null; the cast gives null for any other
    // kind of source.
    headless_ = dynamic_cast<HeadlessInputSource*>(source.get());
    source_ = std::move(source);
  }
}

}  // namespace engine
