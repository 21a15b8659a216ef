// SPDX-License-Identifier: MIT
#include "ui/comfort_settings.h"

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "engine/camera_shaker.h"
#include "engine/preferences.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "engine/text.h"

namespace contrail {

namespace {

/// A stored percentage, or 100 when it is missing or out of range.
int StoredPercent(const engine::Preferences& prefs, const char* key) {
  const int32_t v = prefs.GetInt(key, 100);
  // An out-of-range value is not clamped to the nearer end: a stored -5 or 150 both give full
  // volume. A stored 0 is valid and stays silent.
  return v >= 0 && v <= 100 ? v : 100;
}

}  // namespace

// Fills the three fields before the single Apply, which reads them all. Nothing is written back,
// so a missing or out-of-range preference stays as it was until a setter runs.
void ComfortSettings::OnStart() {
  const engine::Preferences& prefs = engine::Runtime::Get().GetPreferences();
  musicVolume_ = StoredPercent(prefs, kMusicVolumeKey);
  soundsVolume_ = StoredPercent(prefs, kSoundsVolumeKey);
  screenShake_ = prefs.GetInt(kScreenShakeKey, 1) != 0;
  Apply();
}

void ComfortSettings::SetMusicVolume(int percent) {
  // The step buttons rely on this clamp: Up at 100 asks for 110 and stays at 100, Down at 0 asks
  // for -10 and stays at 0. The clamped value is the one stored.
  musicVolume_ = std::clamp(percent, 0, 100);
  engine::Runtime::Get().GetPreferences().SetInt(kMusicVolumeKey, musicVolume_);
  Apply();
}

void ComfortSettings::SetSoundsVolume(int percent) {
  soundsVolume_ = std::clamp(percent, 0, 100);
  engine::Runtime::Get().GetPreferences().SetInt(kSoundsVolumeKey, soundsVolume_);
  Apply();
}

void ComfortSettings::SetScreenShake(bool on) {
  screenShake_ = on;
  engine::Runtime::Get().GetPreferences().SetInt(kScreenShakeKey, on ? 1 : 0);
  Apply();
}

// Pushes all three settings whichever one changed, so it can be repeated freely. The gains are set
// in any case; the shaker, bars and labels are optional and skipped when null.
void ComfortSettings::Apply() {
  engine::AudioBackend& audio = engine::Runtime::Get().GetAudio();
  audio.SetCategoryGain(engine::AudioCategory::Music, static_cast<float>(musicVolume_) / 100.0f);
  audio.SetCategoryGain(engine::AudioCategory::Sounds, static_cast<float>(soundsVolume_) / 100.0f);
  if (shaker) shaker->strength = screenShake_ ? 1.0f : 0.0f;
  auto fill = [&](engine::RectTransform* bar, int percent) {
    // With the default width of 260, 70 % gives a fill 182 units wide.
    if (bar) bar->sizeDelta.x = barWidth * static_cast<float>(percent) / 100.0f;
  };
  fill(musicFill, musicVolume_);
  fill(soundsFill, soundsVolume_);
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  for (const auto& [label, percent] :
       {std::pair{musicValue, musicVolume_}, std::pair{soundsValue, soundsVolume_}}) {
    if (!label) continue;
    std::string digits;
    strings.AppendNumber(digits, percent);
    strings.Format(label->text, "settings.volume", {{"percent", digits}});
  }
  if (shakeLabel)
    engine::SetTextKey(*shakeLabel, screenShake_ ? "settings.screen_shake.on" : "settings.screen_shake.off");
}

}  // namespace contrail
