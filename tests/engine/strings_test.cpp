// SPDX-License-Identifier: MIT
#include "engine/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Checks string tables parsed from JSON: lookups that fall back from the chosen language to
// English, plural forms for counts, placeholder filling, and the errors a bad table raises. This
// helper names its source as the tag plus ".json", the name the last test looks for in each error.
// A Session starts with the English table alone, and tests switch language on it with SetLanguage.
std::shared_ptr<const StringTable> Table(std::string_view json, const char* tag) {
  return StringTable::Parse(json, tag, std::string(tag) + ".json");
}

// Holds "only.english", which the Russian table lacks, to show the fallback, and an "@" key that a
// lookup must treat as absent.
const char* const kEnglish = R"({
  "language.name": "English",
  "@language.name": "a note the game skips",
  "menu.play": "PLAY",
  "unit.seconds": "{seconds} s",
  "game_over.best": "Best {time}",
  "coins": {"one": "{count} coin", "other": "{count} coins"},
  "only.english": "Only here"
})";

const char* const kRussian = R"({
  "language.name": "Русский",
  "menu.play": "ИГРАТЬ",
  "unit.seconds": "{seconds} с",
  "coins": {"one": "{count} монета", "few": "{count} монеты", "many": "{count} монет", "other": "{count} монеты"}
})";

struct Session {
  Strings strings;
  Session() { strings.SetEnglish(Table(kEnglish, "en")); }
};

TEST(Strings, TheChosenLanguageAnswersAndEnglishFillsItsGaps) {
  Session s;
  EXPECT_EQ(s.strings.Language(), "en");
  EXPECT_EQ(s.strings.Get("menu.play"), "PLAY");
  // Only a difference is asked for after the switch, not a particular step.
  const uint32_t before = s.strings.Generation();
  s.strings.SetLanguage(Table(kRussian, "ru"));
  EXPECT_NE(s.strings.Generation(), before);
  EXPECT_EQ(s.strings.Language(), "ru");
  EXPECT_EQ(s.strings.Get("menu.play"), "ИГРАТЬ");
  EXPECT_EQ(s.strings.Get("only.english"), "Only here");
  // A key no table has shows as its name, never as nothing.
  EXPECT_EQ(s.strings.Get("no.such.key"), "no.such.key");
  // Notes are not texts.
  EXPECT_EQ(s.strings.Get("@language.name"), "@language.name");
  // A null table means no chosen language, so English answers again.
  s.strings.SetLanguage(nullptr);
  EXPECT_EQ(s.strings.Get("menu.play"), "PLAY");
}

TEST(Strings, CountsTakeTheirLanguagesPluralForms) {
  Session s;
  std::string out;
  const std::pair<int64_t, const char*> english[] = {
      {0, "0 coins"}, {1, "1 coin"}, {2, "2 coins"}, {1234, "1,234 coins"}};
  for (const auto& [n, expected] : english) {
    s.strings.FormatCount(out, "coins", n);
    EXPECT_EQ(out, expected);
  }
  s.strings.SetLanguage(Table(kRussian, "ru"));
  // The last digits decide: 1 and 21 take "one", 3 and 1234 take "few", 5 takes "many", and so
  // does 11 although it ends in 1. Thousands are parted by a no-break space.
  const std::pair<int64_t, const char*> russian[] = {{1, "1 монета"},   {3, "3 монеты"},
                                                     {5, "5 монет"},    {11, "11 монет"},
                                                     {21, "21 монета"}, {1234, "1\u00A0234 монеты"}};
  for (const auto& [n, expected] : russian) {
    s.strings.FormatCount(out, "coins", n);
    EXPECT_EQ(out, expected);
  }
}

TEST(Strings, AFormMissingFromTheChosenTableIsItsOther) {
  Session s;
  // French counts 1 as "one", so this must use the table's own "other" and not borrow the English
  // "one".
  s.strings.SetLanguage(Table(R"({"coins": {"other": "{count} pièces"}})", "fr"));
  std::string out;
  s.strings.FormatCount(out, "coins", 1);
  EXPECT_EQ(out, "1 pièces");
}

TEST(Strings, PlaceholdersAreFilledByName) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Doubled braces become single literal ones, so "{{seconds}}" comes out as "{seconds}" and is
  // not filled. Unknown names and a lone brace stay as written.
  const Case cases[] = {
      {"{seconds} s", "12 s"},
      {"Best {time} ({seconds})", "Best 12 s (12)"},
      {"{{seconds}} {seconds}", "{seconds} 12"},
      {"{unknown} stays", "{unknown} stays"},
      {"open { brace", "open { brace"},
      {"}} and {{", "} and {"},
      {"", ""},
  };
  // Starts filled and is reused, so a call that appended instead of replacing would fail, the
  // empty pattern included.
  std::string out = "old text";
  for (const Case& c : cases) {
    FormatText(out, c.pattern, {{"seconds", "12"}, {"time", "12 s"}});
    EXPECT_EQ(out, c.expected) << c.pattern;
  }
}

TEST(Strings, ABadTableIsRefusedNamingWhatIsWrong) {
  struct Case {
    const char* json;
    const char* named;
  };
  // The last three break plural rules: no "other", an unknown form, and a form that is not text,
  // which is named by its path.
  const Case cases[] = {
      {"{\"a\": ", "not JSON"},
      {"[\"a\"]", "one JSON object"},
      {R"({"menu.play": 3})", "menu.play"},
      {R"({"coins": {"one": "a coin"}})", "\"other\""},
      {R"({"coins": {"several": "x", "other": "y"}})", "several"},
      {R"({"coins": {"one": 1, "other": "y"}})", "coins.one"},
  };
  for (const Case& c : cases) {
    try {
      Table(c.json, "de");
      // Without this, a bad table that parsed quietly would pass.
      ADD_FAILURE() << c.json;
    } catch (const StringTableError& e) {
      EXPECT_NE(std::string(e.what()).find("de.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
