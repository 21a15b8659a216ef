// SPDX-License-Identifier: MIT
#include "engine/control_bindings.h"

#include <utility>

#include "engine/preferences.h"

namespace engine {

namespace {

// Rows are found by the numeric value of ControlAction, so their order must follow the enum; an
// empty string means nothing is bound there.
struct Default {
  const char* id;
  const char* label;
  const char* key0;
  const char* key1;
  const char* button;
};

// The shipped controls: arrows and A / D steer, P pauses, Escape is Back, S
// takes a screenshot, F11 toggles fullscreen; on a controller the shoulders
// steer (the d-pad steers too, and moves through menus), Start pauses, B is Back.
constexpr Default kDefaults[kControlActionCount] = {
    {"SteerLeft", "Steer left", "Left", "A", "leftshoulder"},
    {"SteerRight", "Steer right", "Right", "D", "rightshoulder"},
    {"Pause", "Pause", "P", "", "start"},
    {"Back", "Back", "Escape", "AC Back", "b"},
    {"Screenshot", "Screenshot", "S", "", ""},
    {"Fullscreen", "Fullscreen", "F11", "", ""},
};

std::string KeyOf(ControlAction action) {
  return std::string("Controls.") + kDefaults[static_cast<size_t>(action)].id;
}

}  // namespace

const char* ControlBindings::Label(ControlAction action) {
  return kDefaults[static_cast<size_t>(action)].label;
}
const char* ControlBindings::Id(ControlAction action) { return kDefaults[static_cast<size_t>(action)].id; }

std::string ControlBindings::ButtonLabel(std::string_view button) {
  // The names printed on the common pad layout, for SDL's names of its buttons.
  static constexpr std::pair<std::string_view, std::string_view> kFaces[] = {
      {"a", "A"},
      {"b", "B"},
      {"x", "X"},
      {"y", "Y"},
      {"leftshoulder", "LB"},
      {"rightshoulder", "RB"},
      {"start", "Start"},
      {"back", "Back"},
      {"guide", "Guide"},
      {"leftstick", "LS"},
      {"rightstick", "RS"},
      {"dpup", "D-pad up"},
      {"dpdown", "D-pad down"},
      {"dpleft", "D-pad left"},
      {"dpright", "D-pad right"},
      {"misc1", "Share"},
  };
  for (const auto& [name, face] : kFaces)
    if (button == name) return std::string(face);
  return std::string(button);
}

void ControlBindings::ResetToDefaults() {
  for (size_t i = 0; i < kControlActionCount; ++i) {
    bindings_[i].keys = {kDefaults[i].key0, kDefaults[i].key1};
    bindings_[i].button = kDefaults[i].button;
  }
}

void ControlBindings::BindKey(ControlAction action, size_t slot, std::string_view key) {
  if (slot >= kKeySlots || key.empty()) return;
  std::string& mine = bindings_[static_cast<size_t>(action)].keys[slot];
  // The action that had the key takes this one's old key in its place: the
  // two swap, so no action is left without a key the player did not see go.
  for (Binding& b : bindings_)
    for (std::string& k : b.keys)
      if (k == key && &k != &mine) k = mine;
  mine = std::string(key);
}

void ControlBindings::BindButton(ControlAction action, std::string_view button) {
  if (button.empty()) return;
  std::string& mine = bindings_[static_cast<size_t>(action)].button;
  for (Binding& b : bindings_)
    if (b.button == button && &b.button != &mine) b.button = mine;
  mine = std::string(button);
}

bool ControlBindings::ActionForKey(std::string_view key, ControlAction& action) const {
  // Unbound slots hold empty strings, so an empty name would otherwise match the first of them.
  if (key.empty()) return false;
  for (size_t i = 0; i < kControlActionCount; ++i)
    for (const std::string& k : bindings_[i].keys)
      if (k == key) {
        action = static_cast<ControlAction>(i);
        return true;
      }
  return false;
}

bool ControlBindings::ActionForButton(std::string_view button, ControlAction& action) const {
  if (button.empty()) return false;
  for (size_t i = 0; i < kControlActionCount; ++i)
    if (bindings_[i].button == button) {
      action = static_cast<ControlAction>(i);
      return true;
    }
  return false;
}

void ControlBindings::Load(const Preferences& prefs) {
  // Drops any earlier changes, so an action skipped below ends with its default.
  ResetToDefaults();
  for (size_t i = 0; i < kControlActionCount; ++i) {
    const auto action = static_cast<ControlAction>(i);
    if (!prefs.HasKey(KeyOf(action))) continue;
    // Key names may hold any printable character (the comma key is ","):
    // the three fields are kept on lines of their own.
    const std::string text = prefs.GetString(KeyOf(action));
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    // Exactly two line breaks are accepted. With none, `second` takes over npos from `first`, so
    // this one test covers both shortfalls.
    if (second == std::string::npos || text.find('\n', second + 1) != std::string::npos) continue;
    Binding b;
    b.keys[0] = text.substr(0, first);
    // "Left\nA\nleftshoulder" has breaks at 4 and 6, so this takes one character from 5, "A".
    b.keys[1] = text.substr(first + 1, second - first - 1);
    b.button = text.substr(second + 1);
    bindings_[i] = b;
  }
}

void ControlBindings::Save(Preferences& prefs) const {
  for (size_t i = 0; i < kControlActionCount; ++i) {
    const Binding& b = bindings_[i];
    // Empty fields still get their line breaks, which Load needs to accept the text.
    prefs.SetString(KeyOf(static_cast<ControlAction>(i)), b.keys[0] + "\n" + b.keys[1] + "\n" + b.button);
  }
}

}  // namespace engine
