// SPDX-License-Identifier: MIT
#pragma once
/// The language the game speaks: the one the player chose in the settings
/// (kept in the preferences), else the system's, else English. A change
/// shows at once: every keyed label takes its new text, and the settings'
/// own words with it. Headless games never call on it, so they speak English.

#include <string_view>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Runtime;
class Text;
}  // namespace engine

namespace contrail {

class ComfortSettings;

/// The preferences' key of the player's choice, a language tag ("de"); none
/// follows the system.
inline constexpr const char* kLanguagePreferenceKey = "Language";

/// Speaks `tag` (English when the game has no table for it), and relabels the
/// scene. Stores nothing.
void SpeakLanguage(engine::Runtime& runtime, std::string_view tag);

/// The language a game with a screen starts in: the stored choice when it is
/// one the game speaks, else `systemLanguage` (a tag of engine/language.h, or
/// empty), else English.
void SpeakStartLanguage(engine::Runtime& runtime, std::string_view systemLanguage);

/// The settings' language button: a tap moves to the next language, and its
/// label names the language spoken, in that language.
class LanguageChooser : public engine::Behaviour {
 public:
  engine::Text* label = nullptr;
  /// Its volumes' and screen shake's words follow the language.
  ComfortSettings* settings = nullptr;

  /// The button's tap: the next of the game's languages, kept as the choice.
  void Next();
  /// Shows the language spoken.
  void Show();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(label);
    v(settings);
  }
  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnStart() override { Show(); }

 private:
  ENGINE_COMPONENT(LanguageChooser)
};

}  // namespace contrail
