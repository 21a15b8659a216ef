// SPDX-License-Identifier: MIT
#include "core/settings_controller.h"

#include "core/game_events_system.h"
#include "core/setting_event.h"

namespace contrail {

// The virtual LoadParameter calls resolve to this class's version here, even when a derived class
// overrides it. All three flags are filled before the first Raise, so no announcement goes out
// while a flag still holds its initial false.
SettingsController::SettingsController() {
  _isMusicEnabled = LoadParameter(SettingsParameter::Music);
  _isSoundEnabled = LoadParameter(SettingsParameter::Sound);
  _isVibroEnabled = LoadParameter(SettingsParameter::Vibro);
  auto& channel = GameEventsSystem<SettingEvent, bool>::Instance();
  channel.Raise(SettingEvent::IsMusicEnabledValueChanged, _isMusicEnabled);
  channel.Raise(SettingEvent::IsSoundEnabledValueChanged, _isSoundEnabled);
  channel.Raise(SettingEvent::IsVibroEnabledValueChanged, _isVibroEnabled);
}

// Asks the repository on every call and leaves the flags alone.
bool SettingsController::LoadParameter(SettingsParameter param) { return _dataRepository.GetBool(param); }

void SettingsController::SaveParameter(SettingsParameter param, bool value) {
  _dataRepository.SaveBool(param, value);
}

}  // namespace contrail
