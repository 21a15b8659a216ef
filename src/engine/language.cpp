// SPDX-License-Identifier: MIT
#include "engine/language.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

constexpr std::array<std::string_view, kPluralCategoryCount> kCategoryNames = {"zero", "one",  "two",
                                                                               "few",  "many", "other"};

constexpr uint8_t Bit(PluralCategory c) { return static_cast<uint8_t>(1u << static_cast<unsigned>(c)); }

// CLDR 44 (plurals.xml) for whole numbers with no visible fraction digits
// and no exponent (i = n, v = 0, e = 0), which is every count the game shows.
enum class Rules : uint8_t { OneIsOne, ZeroOrOneWithMillions, OneWithMillions, Russian, NoPlural };

Rules RulesOf(std::string_view tag) {
  if (tag == "es" || tag == "it") return Rules::OneWithMillions;
  if (tag == "fr" || tag == "pt-BR") return Rules::ZeroOrOneWithMillions;
  if (tag == "ru") return Rules::Russian;
  if (tag == "ja" || tag == "zh-Hans") return Rules::NoPlural;
  return Rules::OneIsOne;  // en, de, tr, and any other tag, which reads as English
}

// "many: e = 0 and i != 0 and i % 1000000 = 0 and v = 0": a round million.
bool RoundMillions(uint64_t n) { return n != 0 && n % 1000000 == 0; }

}  // namespace

bool IsLanguageTag(std::string_view tag) {
  return std::find(kLanguageTags.begin(), kLanguageTags.end(), tag) != kLanguageTags.end();
}

std::string_view MatchLanguage(std::string_view name) {
  // The encoding and the modifier say nothing of the language.
  name = name.substr(0, std::min(name.find('.'), name.find('@')));
  std::array<std::string, 3> parts;  // language, then up to two subtags
  size_t count = 0;
  for (size_t start = 0; start <= name.size() && count < parts.size();) {
    size_t end = name.find_first_of("-_", start);
    if (end == std::string_view::npos) end = name.size();
    std::string& part = parts[count++];
    for (char c : name.substr(start, end - start))
      part += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    start = end + 1;
  }
  const std::string& language = parts[0];
  if (language == "pt") return "pt-BR";
  if (language == "zh") {
    const std::string& next = parts[1];
    if (next == "hans" || next.empty() || next == "cn" || next == "sg") return "zh-Hans";
    return {};
  }
  for (std::string_view tag : kLanguageTags)
    if (tag.size() == 2 && tag == language) return tag;
  return {};
}

std::string_view LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang})
    if (value && *value) return MatchLanguage(value);
  return {};
}

std::string_view PluralCategoryName(PluralCategory category) {
  return kCategoryNames[static_cast<size_t>(category)];
}

std::optional<PluralCategory> PluralCategoryFromName(std::string_view name) {
  for (size_t i = 0; i < kCategoryNames.size(); ++i)
    if (kCategoryNames[i] == name) return static_cast<PluralCategory>(i);
  return std::nullopt;
}

PluralCategory CardinalCategory(std::string_view tag, uint64_t n) {
  switch (RulesOf(tag)) {
    case Rules::OneIsOne:
      return n == 1 ? PluralCategory::One : PluralCategory::Other;
    case Rules::ZeroOrOneWithMillions:
      return n <= 1 ? PluralCategory::One : RoundMillions(n) ? PluralCategory::Many : PluralCategory::Other;
    case Rules::OneWithMillions:
      return n == 1 ? PluralCategory::One : RoundMillions(n) ? PluralCategory::Many : PluralCategory::Other;
    case Rules::Russian: {
      const uint64_t d = n % 10, dd = n % 100;
      if (d == 1 && dd != 11) return PluralCategory::One;
      if (d >= 2 && d <= 4 && (dd < 12 || dd > 14)) return PluralCategory::Few;
      return PluralCategory::Many;  // "other" is for fractions, which the game never counts
    }
    case Rules::NoPlural:
      return PluralCategory::Other;
  }
  return PluralCategory::Other;
}

uint8_t CardinalCategories(std::string_view tag) {
  const uint8_t other = Bit(PluralCategory::Other), one = Bit(PluralCategory::One);
  switch (RulesOf(tag)) {
    case Rules::OneIsOne:
      return one | other;
    case Rules::ZeroOrOneWithMillions:
    case Rules::OneWithMillions:
      return one | Bit(PluralCategory::Many) | other;
    case Rules::Russian:
      return one | Bit(PluralCategory::Few) | Bit(PluralCategory::Many) | other;
    case Rules::NoPlural:
      return other;
  }
  return other;
}

void AppendNumber(std::string& out, std::string_view tag, int64_t n) {
  // CLDR 44's group separators; French groups with U+202F NARROW NO-BREAK
  // SPACE and Russian with U+00A0 NO-BREAK SPACE, so a number never breaks
  // across lines.
  std::string_view separator = ",";
  size_t minimumGrouping = 1;
  if (tag == "de" || tag == "it" || tag == "pt-BR" || tag == "tr") separator = ".";
  if (tag == "es") separator = ".", minimumGrouping = 2;
  if (tag == "fr") separator = "\u202F";
  if (tag == "ru") separator = "\u00A0";
  std::array<char, 24> digits{};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  std::string_view text(digits.data(), static_cast<size_t>(end - digits.data()));
  if (!text.empty() && text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  // CLDR's minimum grouping digits: how many digits the highest group needs
  // before any separator is written.
  const bool grouped = text.size() >= 3 + minimumGrouping;
  for (size_t i = 0; i < text.size(); ++i) {
    if (grouped && i > 0 && (text.size() - i) % 3 == 0) out += separator;
    out += text[i];
  }
}

}  // namespace engine
