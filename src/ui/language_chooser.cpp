// SPDX-License-Identifier: MIT
#include "ui/language_chooser.h"

#include <algorithm>
#include <string>

#include "engine/language.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "ui/comfort_settings.h"

namespace contrail {

// The scene is relabelled even when the choice fails, so its labels match whatever language the
// strings then hold.
void SpeakLanguage(engine::Runtime& runtime, std::string_view tag) {
  engine::Strings& strings = runtime.GetStrings();
  std::string why;
  if (!strings.Choose(tag, why)) engine::LogError("Languages: " + why + "; the game speaks English");
  engine::RelabelScene(runtime.GetScene());
}

void SpeakStartLanguage(engine::Runtime& runtime, std::string_view systemLanguage) {
  const std::string chosen = runtime.GetPreferences().GetString(kLanguagePreferenceKey);
  // A stored value that is not a known tag is passed over in favour of the system's language, and
  // is left in the preferences unchanged.
  if (engine::IsLanguageTag(chosen))
    SpeakLanguage(runtime, chosen);
  else
    SpeakLanguage(runtime, systemLanguage.empty() ? engine::kFallbackLanguage : systemLanguage);
}

void LanguageChooser::Next() {
  engine::Runtime& rt = engine::Runtime::Get();
  // Steps from the language spoken, not from the stored choice, so the first tap moves on from the
  // system's language when none was stored.
  const std::string_view now = rt.GetStrings().Language();
  const auto& tags = engine::kLanguageTags;
  const auto at = std::find(tags.begin(), tags.end(), now);
  // The last tag wraps round to the first, and so does a language not in the list.
  const std::string_view next = at == tags.end() || at + 1 == tags.end() ? tags.front() : *(at + 1);
  rt.GetPreferences().SetString(kLanguagePreferenceKey, next);
  SpeakLanguage(rt, next);
  // Both calls format text from the current strings, so they must follow SpeakLanguage.
  if (settings) settings->Relabel();
  Show();
}

void LanguageChooser::Show() {
  if (!label) return;
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  strings.Format(label->text, "settings.language_choice", {{"name", strings.Get("language.name")}});
}

}  // namespace contrail
