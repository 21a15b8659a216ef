// SPDX-License-Identifier: MIT
#include "app/game_keys.h"

#include <cstddef>
#include <cstdint>

#include "content/first_run_hint.h"
#include "core/game_data_keys.h"
#include "core/game_input_type.h"
#include "core/game_mode_event.h"
#include "core/settings_parameter.h"
#include "engine/control_bindings.h"
#include "ui/comfort_settings.h"
#include "ui/language_chooser.h"

namespace contrail::app {

namespace {

// Tells the game's own preference keys from others by exact, case-sensitive comparison with fixed
// names, control action ids and the key texts of whole enums. IsGameKey tries these in turn, and
// IsMemberName does the enum part.
template <class E>
bool IsMemberName(std::string_view key) {
  // Every index below Count() is cast to E, so the members must be numbered from 0 without gaps.
  for (int32_t i = 0; i < EnumTraits<E>::Count(); ++i)
    if (key == EnumKeyText(static_cast<E>(i))) return true;
  return false;
}

}  // namespace

bool IsGameKey(std::string_view key) {
  // Stored by the game mode, the settings and the desktop window under
  // literal keys of their own.
  static constexpr std::string_view kLiteral[] = {
      "IsFirstLaunch",
      "MusicOn",
      "SoundsOn",
      "VibroOn",
      "WindowWidth",
      "WindowHeight",
      "WindowX",
      "WindowY",
      "WindowFullscreen",
      "OnlineScores",
      "OnlineAsked",
      content::FirstRunHint::kShownKey,
      ComfortSettings::kMusicVolumeKey,
      ComfortSettings::kSoundsVolumeKey,
      ComfortSettings::kScreenShakeKey,
      kLanguagePreferenceKey,
  };
  for (std::string_view k : kLiteral)
    if (key == k) return true;
  // Of GameModeEvent only this one member counts, so the enum is not searched whole.
  if (key == EnumKeyText(GameModeEvent::IsPolicySigned)) return true;
  constexpr std::string_view kControls = "Controls.";
  // substr cuts its length to what the key has, so a key shorter than the prefix just compares
  // unequal.
  if (key.substr(0, kControls.size()) == kControls) {
    const std::string_view action = key.substr(kControls.size());
    for (size_t i = 0; i < engine::kControlActionCount; ++i)
      if (action == engine::ControlBindings::Id(static_cast<engine::ControlAction>(i))) return true;
    // A key with the prefix but no known action is refused here, without trying the enums below.
    return false;
  }
  return IsMemberName<GameDataKeys>(key) || IsMemberName<GameInputType>(key) ||
         IsMemberName<SettingsParameter>(key);
}

}  // namespace contrail::app
