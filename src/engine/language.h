// SPDX-License-Identifier: MIT
#pragma once
/// The languages the game speaks, and what differs between them besides the
/// words: which plural forms a count takes (CLDR 44's cardinal rules for
/// whole numbers) and how a number's digits are grouped.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The tags of the languages the game ships, English first (it is the
/// language every other falls back to).
inline constexpr std::array<std::string_view, 10> kLanguageTags = {"en", "es", "pt-BR", "fr", "de",
                                                                   "it", "ru", "tr",    "ja", "zh-Hans"};
inline constexpr std::string_view kFallbackLanguage = "en";

bool IsLanguageTag(std::string_view tag);

/// The language the game speaks for a system's language name: a POSIX
/// locale ("de_DE.UTF-8", "pt_BR", "sr_RS@latin") or a BCP 47 tag ("fr-CA",
/// "zh-Hans-CN"), in any case. Any region of a language the game ships is
/// that language; Portuguese of any region is pt-BR; Chinese is zh-Hans when
/// it is Simplified (zh-Hans, zh-CN, zh-SG, or zh alone), and none when it is
/// Traditional (zh-Hant, zh-TW, zh-HK, zh-MO). Empty for a language the game
/// does not speak, "C" and "POSIX".
std::string_view MatchLanguage(std::string_view name);

/// The language of a desktop's locale: the first of LC_ALL, LC_MESSAGES and
/// LANG that is set and not empty decides, as POSIX has it (null or empty
/// ones are unset); empty when it names no language the game speaks.
std::string_view LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);

/// CLDR's plural categories, in CLDR's own order.
enum class PluralCategory : uint8_t { Zero, One, Two, Few, Many, Other };
inline constexpr size_t kPluralCategoryCount = 6;

/// The category's name in the tables ("one", "few", "other").
std::string_view PluralCategoryName(PluralCategory category);
std::optional<PluralCategory> PluralCategoryFromName(std::string_view name);

/// The category of the whole number `n` in language `tag`; a tag the game
/// does not ship counts as English.
PluralCategory CardinalCategory(std::string_view tag, uint64_t n);

/// The categories language `tag` uses, one bit per category (bit 0 is Zero).
/// "other" is always among them.
uint8_t CardinalCategories(std::string_view tag);

/// Appends `n` with its digits grouped by thousands as language `tag` writes
/// them: "1,234" (en, ja, zh-Hans), "1.234" (de, it, pt-BR, tr), "1 234"
/// with a narrow no-break space (fr) or a no-break space (ru); Spanish
/// groups from five digits on ("1234", "12.345").
void AppendNumber(std::string& out, std::string_view tag, int64_t n);

}  // namespace engine
