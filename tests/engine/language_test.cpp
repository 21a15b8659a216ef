// SPDX-License-Identifier: MIT
#include "engine/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Pins down the language rules with tables of examples: the plural category of a whole number, the
// grouping of digits, the language tag for a system locale name, and which locale variable
// decides. Failure messages in the table loops name the row at fault. The plural rules are also
// compared with the set of categories each language declares, so the two cannot drift apart.
struct PluralCase {
  const char* tag;
  uint64_t n;
  PluralCategory expected;
};

TEST(Language, CardinalCategoriesFollowCldrForWholeNumbers) {
  using enum PluralCategory;
  // Russian goes by the last digits: 21 and 101 take One, but 11 and 111 take Many because they
  // end in 11. Spanish, Italian, French and Portuguese give Many to whole millions, while 1000001
  // in Spanish is Other again. The unknown tag "xx" still gets One for 1 and Other for 2.
  const std::vector<PluralCase> cases = {
      {"en", 0, Other},       {"en", 1, One},           {"en", 2, Other},       {"en", 11, Other},
      {"en", 1000000, Other}, {"de", 1, One},           {"de", 0, Other},       {"tr", 1, One},
      {"tr", 2, Other},       {"es", 1, One},           {"es", 0, Other},       {"es", 5, Other},
      {"es", 1000000, Many},  {"es", 2000000, Many},    {"es", 1000001, Other}, {"it", 1, One},
      {"it", 1000000, Many},  {"it", 100000, Other},    {"fr", 0, One},         {"fr", 1, One},
      {"fr", 2, Other},       {"fr", 1000000, Many},    {"pt-BR", 0, One},      {"pt-BR", 1, One},
      {"pt-BR", 2, Other},    {"pt-BR", 3000000, Many}, {"ru", 0, Many},        {"ru", 1, One},
      {"ru", 2, Few},         {"ru", 4, Few},           {"ru", 5, Many},        {"ru", 11, Many},
      {"ru", 12, Many},       {"ru", 14, Many},         {"ru", 21, One},        {"ru", 22, Few},
      {"ru", 25, Many},       {"ru", 101, One},         {"ru", 111, Many},      {"ru", 112, Many},
      {"ru", 1002, Few},      {"ja", 0, Other},         {"ja", 1, Other},       {"zh-Hans", 1, Other},
      {"xx", 1, One},         {"xx", 2, Other},
  };
  for (const PluralCase& c : cases)
    EXPECT_EQ(CardinalCategory(c.tag, c.n), c.expected) << c.tag << " " << c.n;
}

TEST(Language, EveryCategoryARuleGivesIsOneTheLanguageUses) {
  for (std::string_view tag : kLanguageTags) {
    // A bit mask: the bit at a category's enum value is set when the language uses that category.
    const uint8_t used = CardinalCategories(tag);
    EXPECT_TRUE(used & (1u << static_cast<unsigned>(PluralCategory::Other))) << tag;
    uint8_t given = 0;
    for (uint64_t n = 0; n < 2000; ++n) given |= 1u << static_cast<unsigned>(CardinalCategory(tag, n));
    // The loop above stops at 1999, so the rule for whole millions needs numbers of its own;
    // without them Many would look unused in Spanish.
    for (uint64_t n : {1000000ull, 5000000ull, 21000000ull})
      given |= 1u << static_cast<unsigned>(CardinalCategory(tag, n));
    // "other" may be for fractions alone (Russian), so it need not be given.
    EXPECT_EQ(given | (1u << static_cast<unsigned>(PluralCategory::Other)), used) << tag;
  }
}

TEST(Language, CategoryNamesReadBack) {
  // Walks the enum by value, which needs the categories to run from 0 without gaps.
  for (size_t i = 0; i < kPluralCategoryCount; ++i) {
    const auto c = static_cast<PluralCategory>(i);
    EXPECT_EQ(PluralCategoryFromName(PluralCategoryName(c)), c);
  }
  EXPECT_FALSE(PluralCategoryFromName("several"));
  // Names are matched with their case, so a capital letter is refused.
  EXPECT_FALSE(PluralCategoryFromName("One"));
}

TEST(Language, NumbersAreGroupedAsEachLanguageWritesThem) {
  struct Case {
    const char* tag;
    int64_t n;
    const char* expected;
  };
  // Spanish leaves four digits ungrouped (1234) and starts at five (12.345). French separates with
  // a narrow no-break space, Russian with a no-break space. INT64_MIN has no positive counterpart
  // in int64_t, so its digits cannot be had by plain negation.
  const std::vector<Case> cases = {
      {"en", 0, "0"},
      {"en", 999, "999"},
      {"en", 1234, "1,234"},
      {"en", 1234567, "1,234,567"},
      {"en", -1234, "-1,234"},
      {"ja", 1234, "1,234"},
      {"zh-Hans", 100000, "100,000"},
      {"de", 1234, "1.234"},
      {"it", 1234567, "1.234.567"},
      {"pt-BR", 1234, "1.234"},
      {"tr", 1234, "1.234"},
      {"es", 1234, "1234"},
      {"es", 12345, "12.345"},
      {"es", 1234567, "1.234.567"},
      {"fr", 1234, "1\u202F234"},
      {"fr", 999, "999"},
      {"ru", 1234567, "1\u00A0234\u00A0567"},
      {"en", INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendNumber(out, c.tag, c.n);
    EXPECT_EQ(out, std::string("x") + c.expected) << c.tag << " " << c.n;
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Language, SystemLanguageNamesMatchTheLanguagesTheGameSpeaks) {
  // Case, encoding and modifier do not matter, and a region gives way to the language: de_AT is
  // "de". For Chinese a script outranks the region, so zh-Hans-TW matches and zh-Hant-CN does not;
  // with no script, TW and HK match nothing. "english" shows that the whole language part is
  // compared, not its first two letters.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "de"}, {"de_AT", "de"},        {"en_GB.UTF-8", "en"},
      {"fr-CA", "fr"},       {"FR_fr", "fr"},        {"es_MX.utf8", "es"},
      {"it_IT@euro", "it"},  {"ru_RU.KOI8-R", "ru"}, {"tr_TR", "tr"},
      {"ja_JP.eucJP", "ja"}, {"ja", "ja"},           {"pt_BR.UTF-8", "pt-BR"},
      {"pt_PT", "pt-BR"},    {"pt", "pt-BR"},        {"zh_CN.UTF-8", "zh-Hans"},
      {"zh_SG", "zh-Hans"},  {"zh-Hans", "zh-Hans"}, {"zh-Hans-TW", "zh-Hans"},
      {"zh", "zh-Hans"},     {"zh_TW.UTF-8", ""},    {"zh-HK", ""},
      {"zh-Hant-CN", ""},    {"nl_NL.UTF-8", ""},    {"C", ""},
      {"C.UTF-8", ""},       {"POSIX", ""},          {"", ""},
      {"english", ""},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(MatchLanguage(name), tag) << name;
}

TEST(Language, TheFirstLocaleVariableSetDecides) {
  // Arguments stand in order of precedence. Null and the empty string both count as unset and pass
  // the choice on to the next.
  EXPECT_EQ(LocaleLanguage("de_DE.UTF-8", "fr_FR", "ja_JP"), "de");
  EXPECT_EQ(LocaleLanguage(nullptr, "fr_FR", "ja_JP"), "fr");
  EXPECT_EQ(LocaleLanguage("", "", "ja_JP"), "ja");
  // A locale set to C means no language, whatever LANG says.
  EXPECT_EQ(LocaleLanguage("C", nullptr, "ja_JP"), "");
  EXPECT_EQ(LocaleLanguage(nullptr, nullptr, nullptr), "");
}

}  // namespace
}  // namespace engine
