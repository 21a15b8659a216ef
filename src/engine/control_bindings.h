// SPDX-License-Identifier: MIT
#pragma once
/// The one table of what the keyboard's keys and a game controller's buttons
/// do (steer left, steer right, pause, back, screenshot, fullscreen): the
/// defaults, the player's changes kept in the preferences, and the lookups the
/// desktop's input makes. Keys and buttons are named as the platform names
/// them ("Left", "Escape", "F11"; "dpleft", "start"), so a file can hold them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Preferences;

enum class ControlAction { SteerLeft, SteerRight, Pause, Back, Screenshot, Fullscreen, Count };
inline constexpr size_t kControlActionCount = static_cast<size_t>(ControlAction::Count);

class ControlBindings {
 public:
  /// Keys an action may have; a controller button it may have.
  static constexpr size_t kKeySlots = 2;
  struct Binding {
    std::array<std::string, kKeySlots> keys;
    std::string button;
  };

  ControlBindings() { ResetToDefaults(); }

  /// The action's name as shown to the player ("Steer left").
  static const char* Label(ControlAction action);
  /// The preferences key part ("SteerLeft").
  static const char* Id(ControlAction action);
  /// A controller button as its own face names it ("LB" for SDL's
  /// "leftshoulder", "A", "Start"); a name it does not know, as it is.
  static std::string ButtonLabel(std::string_view button);

  const Binding& Get(ControlAction action) const { return bindings_[static_cast<size_t>(action)]; }
  /// Binds `key` to `action` in `slot`; an action that had it takes the key
  /// `action` had there (the two swap).
  void BindKey(ControlAction action, size_t slot, std::string_view key);
  /// Binds the controller `button` to `action`; an action that had it takes
  /// `action`'s old button (the two swap).
  void BindButton(ControlAction action, std::string_view button);
  void ResetToDefaults();

  /// The action bound to the key (or button) of that name; false when none.
  bool ActionForKey(std::string_view key, ControlAction& action) const;
  bool ActionForButton(std::string_view button, ControlAction& action) const;

  /// Reads the player's bindings ("Controls.SteerLeft" holds the two keys and
  /// the button, one a line);
  /// a key missing or unreadable keeps the default of its action.
  void Load(const Preferences& prefs);
  /// Stores every binding (the preferences save at the end of the frame).
  void Save(Preferences& prefs) const;

 private:
  std::array<Binding, kControlActionCount> bindings_;
};

}  // namespace engine
