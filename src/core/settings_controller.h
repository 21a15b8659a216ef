// SPDX-License-Identifier: MIT
#pragma once
/// The music, sound and vibration switches stored as bools under "Music",
/// "Sound" and "Vibro"; announces the loaded values on the bus when made.

#include "core/game_data_repository.h"
#include "core/settings.h"
#include "core/settings_parameter.h"

namespace contrail {

class SettingsController : public Settings<SettingsParameter, bool> {
 public:
  /// Loads the three switches, then raises IsMusicEnabledValueChanged,
  /// IsSoundEnabledValueChanged and IsVibroEnabledValueChanged, in that order,
  /// on the (SettingEvent, bool) channel.
  SettingsController();

  bool LoadParameter(SettingsParameter param) override;
  /// Writes the store only: the loaded flags stay as they were and nothing is
  /// announced.
  void SaveParameter(SettingsParameter param, bool value) override;

  /// The switches as loaded by the constructor.
  bool IsMusicEnabled() const { return _isMusicEnabled; }
  bool IsSoundEnabled() const { return _isSoundEnabled; }
  bool IsVibroEnabled() const { return _isVibroEnabled; }

 private:
  GameDataRepository<SettingsParameter> _dataRepository;
  bool _isMusicEnabled = false;
  bool _isSoundEnabled = false;
  bool _isVibroEnabled = false;
};

}  // namespace contrail
