// SPDX-License-Identifier: MIT
#include "engine/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/preferences_text.h"
#include "engine/runtime.h"
#include "support/full_disk.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::Preferences;

// Binary mode keeps every byte as stored, so callers can compare whole files exactly. A file that
// can't be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held before. Tests use it to plant content that the store did not
// write itself.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Identifies the file now standing at the path, so two calls show whether it was replaced in
// between. 0 stands for a file that can't be examined.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives each test a runtime, a folder and a list of the errors logged. The member order matters:
// `dir` refers into `folder`, so it has to be declared after it.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.File("prefs.json");
    // Only messages of exactly the Error level are collected, so the tests that expect no errors,
    // or a fixed number of them, are not disturbed by other log lines.
    rt.GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
        [this](engine::LogLevel level, const std::string& text) {
          if (level == engine::LogLevel::Error) errors.push_back(text);
        }));
  }
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  contrail::test::TempFolder folder{"prefs"};
  const fs::path& dir = folder.Path();
  std::string path;
  std::vector<std::string> errors;
};

TEST_F(PreferencesTest, EachKindRoundTripsExactlyThroughTheFile) {
  // Values that a careless conversion to text would change: 0.1f and 1/3 have no exact binary
  // form, -0.0f differs from 0 only in its sign bit, and FLT_MAX and FLT_MIN are the ends of the
  // normal range. The literal 16777217 is 2^24 + 1, which a float can't hold, so it is already
  // rounded to 16777216 here.
  const std::vector<float> floats = {0.1f, 1e-30f, -0.0f, 3.0f, FLT_MAX, FLT_MIN, 1.0f / 3.0f, 16777217.0f};
  {
    Preferences p;
    p.Open(path);
    p.SetInt("Coin", 3);
    p.SetInt("Min", INT32_MIN);
    p.SetInt("Max", INT32_MAX);
    for (size_t i = 0; i < floats.size(); ++i) p.SetFloat("f" + std::to_string(i), floats[i]);
    p.SetString("Empty", "");
    // Mixes characters that JSON has to escape (quotes, newline, backslash) with UTF-8 sequences
    // of two and four bytes.
    p.SetString("Quoted", "say \"hi\"\n\\ \xC3\xA9t\xC3\xA9 \xF0\x9F\x9B\xA9");
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(p.IsDirty());
  }
  Preferences q;
  q.Open(path);
  EXPECT_EQ(q.GetInt("Coin"), 3);
  EXPECT_EQ(q.GetInt("Min"), INT32_MIN);
  EXPECT_EQ(q.GetInt("Max"), INT32_MAX);
  // The bits are compared because -0.0f == 0.0f is true and would hide a lost sign. The default of
  // 99 makes a missing key fail instead of passing for a zero.
  for (size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(q.GetFloat("f" + std::to_string(i), 99.0f)),
              std::bit_cast<uint32_t>(floats[i]))
        << "float " << i;
  // An empty text is a stored value, not an absent one: the key exists and the default must not be
  // returned for it.
  EXPECT_TRUE(q.HasKey("Empty"));
  EXPECT_EQ(q.GetString("Empty", "default"), "");
  EXPECT_EQ(q.GetString("Quoted"), "say \"hi\"\n\\ \xC3\xA9t\xC3\xA9 \xF0\x9F\x9B\xA9");
  // The streamed part is evaluated only when the check fails, which means the list has an element,
  // so `front()` is never called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();

  const auto doc = nlohmann::json::parse(ReadFile(path));
  EXPECT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc["int"]["Coin"], 3);
  EXPECT_TRUE(doc["float"].is_object());
  EXPECT_TRUE(doc["string"].is_object());
}

// Ints and plain text are written without a JSON tree: the file must be the
// very text the tree writes.
TEST_F(PreferencesTest, TheFileIsTheTextAJsonTreeWouldWrite) {
  // Holds all control characters from 0x01 to 0x1f, then the quote, the backslash, the slash and
  // 0x7f. 0x00 is left out because building a string from a literal stops at the first zero byte.
  const std::string every(
      "\x01\x02\x03\x04\x05\x06\x07\b\t\n\x0b\f\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a"
      "\x1b\x1c\x1d\x1e\x1f \"\\/ azAZ09~\x7f");
  struct Case {
    const char* what;
    bool withFloat;
    std::string text;
  };
  // The cases cover ints with plain text, then a float, then text beyond ASCII. For the last one
  // the expected file holds the raw UTF-8 bytes, as `dump()` escapes non-ASCII characters only
  // when asked to.
  for (const Case& c : {Case{"ints and ASCII text", false, every}, Case{"with a float", true, every},
                        Case{"with text beyond ASCII", false, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x9B\xA9"}}) {
    Preferences p;
    p.Open(path);
    // An ordered_json keeps the order of insertion, whereas the plain json type sorts its members.
    // The expected text can therefore list "int", "float" and "string" in just that order.
    nlohmann::ordered_json ints = nlohmann::ordered_json::object(), floats = nlohmann::ordered_json::object(),
                           texts = nlohmann::ordered_json::object();
    // Keys in the order the store keeps them (sorted).
    p.SetInt("A\tkey \"with\" escapes", -7);
    ints["A\tkey \"with\" escapes"] = -7;
    p.SetInt("Coin", 82);
    ints["Coin"] = 82;
    p.SetInt("Max", INT32_MAX);
    ints["Max"] = INT32_MAX;
    p.SetInt("Min", INT32_MIN);
    ints["Min"] = INT32_MIN;
    p.SetString("Empty", "");
    texts["Empty"] = "";
    p.SetString("Text", c.text);
    texts["Text"] = c.text;
    if (c.withFloat) {
      p.SetFloat("Volume", 0.5f);
      // The double 0.5 can stand for the float 0.5f because both hold the value exactly and so
      // print alike. A value such as 0.1 would not match this way.
      floats["Volume"] = 0.5;
    }
    ASSERT_TRUE(p.Save()) << c.what;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["int"] = ints;
    doc["float"] = floats;
    doc["string"] = texts;
    EXPECT_EQ(ReadFile(path), doc.dump() + "\n") << c.what;
    // The next case must start without a file. Otherwise the third would load "Volume" from the
    // second and write it out again, although its expected "float" object is empty.
    fs::remove(path);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Every float of any bit pattern is written as the tree writes it too.
TEST_F(PreferencesTest, AnyFloatIsWrittenAsAJsonTreeWritesIt) {
  // The standard fixes the output of mt19937 for a given seed, so each run tests the same bit
  // patterns and a failure can be repeated.
  std::mt19937 rng(36);
  Preferences p;
  p.Open(path);
  nlohmann::ordered_json floats = nlohmann::ordered_json::object();
  // Sorts the keys as text, so "F10" comes before "F2". The expected object is filled in this
  // order because the store writes its keys sorted.
  std::map<std::string, float> sorted;
  for (int i = 0; i < 3000; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    // NaN and the infinities have no JSON form and the store refuses them with an error, which
    // would break the check for no errors at the end. They are 1 in 256 of all patterns, so about
    // 12 of the 3000 are skipped.
    if (!std::isfinite(f)) continue;
    sorted["F" + std::to_string(i)] = f;
  }
  for (const auto& [key, f] : sorted) {
    p.SetFloat(key, f);
    // The expected text goes through the engine's own conversion, so the comparison of texts alone
    // would not notice a value changed by it. The reload at the end checks the bits against the
    // original floats for that reason.
    floats[key] = engine::FloatForJson(f);
  }
  ASSERT_TRUE(p.Save());
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["int"] = nlohmann::ordered_json::object();
  doc["float"] = floats;
  doc["string"] = nlohmann::ordered_json::object();
  // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both texts, each
  // with nearly 3000 keys.
  EXPECT_TRUE(ReadFile(path) == doc.dump() + "\n");
  Preferences q;
  q.Open(path);
  for (const auto& [key, f] : sorted)
    ASSERT_EQ(std::bit_cast<uint32_t>(q.GetFloat(key)), std::bit_cast<uint32_t>(f)) << key;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A file with more keys than the store keeps: the game's own keys all load,
// others up to the bound too, and the rest are kept aside in a preferences
// file of their own, reported once; nothing is dropped. The next save
// writes the file without them. A new key that is not the game's is then
// refused with an error; the game's own are still stored.
TEST_F(PreferencesTest, KeysPastTheBoundAreKeptAsideAndTheGamesOwnAlwaysLoad) {
  const size_t extra = 300;
  std::string text = R"({"float":{)";
  // Each value is its index plus a half, so "Extra7" holds 7.5 and a value that ended up under
  // another key is noticed.
  for (size_t i = 0; i < Preferences::kMaxKeys + extra; ++i)
    text += (i ? "," : "") + ("\"Extra" + std::to_string(i) + "\":") + std::to_string(i) + ".5";
  // "Coin" stands last, after more keys than the bound allows, so it loads only if the game's own
  // keys are let in however full the store already is.
  text += R"(},"string":{"Note":"\u00e9t\u00e9"},"int":{"Coin":12}})";
  WriteFile(path, text);
  // "Coin" is in the file from the start. "IsFirstLaunch" is not, and is used further down to add
  // a game key to a full store.
  const auto isGameKey = [](std::string_view key) { return key == "Coin" || key == "IsFirstLaunch"; };
  {
    Preferences p;
    p.SetGameKeys(isGameKey);
    p.Open(path);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path + ".overflow-1"), std::string::npos) << errors[0];
    EXPECT_EQ(p.GetInt("Coin"), 12) << "a key of the game's own was set aside";
    EXPECT_EQ(p.GetFloat("Extra0"), 0.5f);
    // The store is dirty straight after opening, since the file still holds the keys that were set
    // aside. That is what lets the next save write it without them.
    EXPECT_TRUE(p.IsDirty());

    // Opening the overflow file with an ordinary store shows that it has the normal format. It is
    // given no game keys, and the error count checked after the loop shows that it loads without
    // complaint.
    Preferences aside;
    aside.Open(path + ".overflow-1");
    size_t kept = 0, keptAside = 0;
    for (size_t i = 0; i < Preferences::kMaxKeys + extra; ++i) {
      const std::string key = "Extra" + std::to_string(i);
      const bool here = p.HasKey(key), there = aside.HasKey(key);
      // Each key must be in exactly one of the two stores: in neither it would be lost, in both it
      // would be duplicated.
      ASSERT_NE(here, there) << key << " is kept in both or in neither";
      EXPECT_EQ((here ? p : aside).GetFloat(key), static_cast<float>(i) + 0.5f) << key;
      kept += here;
      keptAside += there;
    }
    // Besides "Coin" the file has kMaxKeys + 300 extras and "Note", which is kMaxKeys + 301 keys.
    // kMaxKeys of them stay and 301 go aside, so "Coin" takes none of the places under the bound.
    // Which side "Note" lands on is left open.
    EXPECT_EQ(kept + p.HasKey("Note"), Preferences::kMaxKeys);
    EXPECT_EQ(keptAside + aside.HasKey("Note"), extra + 1);
    EXPECT_EQ(errors.size(), 1u);

    errors.clear();
    p.SetFloat("Newcomer", 1.0f);
    EXPECT_FALSE(p.HasKey("Newcomer"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Newcomer"), std::string::npos);
    // The store is as full as it was for "Newcomer", but this key is one of the game's, so it is
    // accepted.
    p.SetInt("IsFirstLaunch", 1);
    EXPECT_EQ(p.GetInt("IsFirstLaunch"), 1);
    ASSERT_TRUE(p.Save());
  }
  errors.clear();
  Preferences again;
  again.SetGameKeys(isGameKey);
  // The saved file now holds kMaxKeys other keys and the two of the game. That is within the
  // bound, so no error is logged and no second overflow file appears.
  again.Open(path);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(again.GetInt("Coin"), 12);
  EXPECT_EQ(again.GetInt("IsFirstLaunch"), 1);
  EXPECT_FALSE(fs::exists(path + ".overflow-2"));
}

// A key has one kind at a time. Setting it under a new kind removes the old entry, so a read as
// the old kind gives the default, and the file lists the key in one object only. Left in two, it
// would make the file count as damaged on the next load.
TEST_F(PreferencesTest, SettingAKeyUnderAnotherKindMovesIt) {
  Preferences p;
  p.Open(path);
  p.SetInt("K", 5);
  p.SetFloat("K", 2.5f);
  EXPECT_EQ(p.GetInt("K", -1), -1);
  EXPECT_EQ(p.GetFloat("K"), 2.5f);
  p.SetString("K", "text");
  EXPECT_EQ(p.GetFloat("K", -1.0f), -1.0f);
  ASSERT_TRUE(p.Save());

  const auto doc = nlohmann::json::parse(ReadFile(path));
  EXPECT_FALSE(doc["int"].contains("K"));
  EXPECT_FALSE(doc["float"].contains("K"));
  EXPECT_EQ(doc["string"]["K"], "text");

  Preferences q;
  q.Open(path);
  EXPECT_EQ(q.GetString("K"), "text");
  EXPECT_EQ(q.GetInt("K", 7), 7);
}

TEST_F(PreferencesTest, MissingKeysReadAsDefaultsAndDeletesPersist) {
  Preferences p;
  p.Open(path);
  EXPECT_FALSE(p.HasKey("Coin"));
  EXPECT_EQ(p.GetInt("Coin"), 0);
  EXPECT_EQ(p.GetFloat("Coin"), 0.0f);
  EXPECT_EQ(p.GetString("Coin"), "");
  EXPECT_EQ(p.GetInt("Coin", 9), 9);

  p.SetInt("A", 1);
  p.SetInt("B", 2);
  p.DeleteKey("A");
  ASSERT_TRUE(p.Save());
  {
    Preferences q;
    q.Open(path);
    EXPECT_FALSE(q.HasKey("A"));
    EXPECT_EQ(q.GetInt("B"), 2);
  }
  // This store still holds "B" in memory, so the save has to write the removal over a file that
  // contains it.
  p.DeleteAll();
  ASSERT_TRUE(p.Save());
  Preferences r;
  r.Open(path);
  EXPECT_FALSE(r.HasKey("B"));
}

TEST_F(PreferencesTest, MissingFolderIsCreatedAndNothingIsWrittenUntilAChange) {
  const fs::path nested = dir / "a" / "b" / "prefs.json";
  Preferences p;
  // Opening creates the missing folders at once, but the file itself waits for the first save that
  // has a change to write.
  p.Open(nested.string());
  EXPECT_TRUE(fs::is_directory(nested.parent_path()));
  EXPECT_FALSE(fs::exists(nested));
  p.SaveIfDirty();
  EXPECT_FALSE(fs::exists(nested));
  p.SetInt("IsFirstLaunch", 1);
  p.SaveIfDirty();
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, NoWriteWhenNothingChanged) {
  {
    Preferences p;
    p.Open(path);
    p.SetInt("Coin", 3);
    p.SetFloat("Volume", 0.5f);
    p.SetString("Name", "x");
    ASSERT_TRUE(p.Save());
  }
  // Used to detect writes: a save puts a new file in place of the old one, so the same inode
  // number later means that nothing was written. The last check of the test confirms that a real
  // change does alter it.
  const ino_t before = Inode(path);
  ASSERT_NE(before, 0u);

  Preferences p;
  p.Open(path);
  p.SaveIfDirty();
  // Writing the values it already holds, or deleting what is not there, is no change.
  p.SetInt("Coin", 3);
  p.SetFloat("Volume", 0.5f);
  p.SetString("Name", "x");
  p.DeleteKey("Absent");
  EXPECT_FALSE(p.IsDirty());
  p.SaveIfDirty();
  // Even an explicit save reports success without touching the file when there is nothing to
  // write.
  EXPECT_TRUE(p.Save());
  EXPECT_EQ(Inode(path), before);

  p.SetInt("Coin", 4);
  p.SaveIfDirty();
  EXPECT_NE(Inode(path), before);
}

TEST_F(PreferencesTest, UnsavedChangesAreSavedOnShutdown) {
  {
    Preferences p;
    p.Open(path);
    // No save is called. The store writes its pending change when it is destroyed at the end of
    // this block, before the second store opens the file.
    p.SetInt("Coin", 8);
  }
  Preferences q;
  q.Open(path);
  EXPECT_EQ(q.GetInt("Coin"), 8);
}

TEST_F(PreferencesTest, WithoutAFileTheStoreIsMemoryOnly) {
  Preferences p;
  // The store was never opened on a path, so saving has nowhere to write: it succeeds, clears the
  // dirty flag and keeps the value.
  p.SetInt("Coin", 2);
  EXPECT_TRUE(p.IsDirty());
  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(p.IsDirty());
  EXPECT_EQ(p.GetInt("Coin"), 2);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PreferencesTest, NonFiniteFloatsAreRefused) {
  Preferences p;
  p.Open(path);
  p.SetFloat("F", 1.5f);
  // A refused value leaves the store as it was: "F" keeps 1.5 and "G" is never created. Each
  // refusal logs one error, hence the two expected below.
  p.SetFloat("F", NAN);
  p.SetFloat("G", INFINITY);
  EXPECT_EQ(p.GetFloat("F"), 1.5f);
  EXPECT_FALSE(p.HasKey("G"));
  EXPECT_EQ(errors.size(), 2u);
  ASSERT_TRUE(p.Save());
  Preferences q;
  q.Open(path);
  EXPECT_EQ(q.GetFloat("F"), 1.5f);
}

TEST_F(PreferencesTest, AFailedWriteIsLoggedAndRetriedWithTheDataKept) {
  Preferences p;
  p.Open(path);
  p.SetInt("Coin", 1);
  ASSERT_TRUE(p.Save());
  // Held by pointer so that the test can end the shortage halfway through with `reset()`. The
  // 4000-byte text below is well over the 1000 given here, so the save can't fit.
  auto full = std::make_unique<contrail::test::FullDisk>(1000);
  p.SetInt("Coin", 2);
  p.SetString("Big", std::string(4000, 'b'));
  EXPECT_FALSE(p.Save());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos);
  EXPECT_TRUE(p.IsDirty());
  EXPECT_EQ(p.GetInt("Coin"), 2);
  {
    // A second store reads what is on disk while the first still holds the newer value in memory.
    Preferences disk;
    disk.Open(path);
    EXPECT_EQ(disk.GetInt("Coin"), 1);  // the old file is whole
  }
  full.reset();
  // The retry need not come with the first call after the failure. The loop allows up to 1000
  // calls and the limit keeps it from running forever if the store never becomes clean.
  for (int frame = 0; frame < 1000 && p.IsDirty(); ++frame) p.SaveIfDirty();
  EXPECT_FALSE(p.IsDirty());
  Preferences disk;
  disk.Open(path);
  EXPECT_EQ(disk.GetInt("Coin"), 2);
}

// One kind of damage. The name becomes part of the test's name, where GoogleTest accepts only
// letters, digits and underscores, and it has to be unique in the suite.
struct DamagedCase {
  const char* name;
  std::string content;
};

class DamagedFileTest : public PreferencesTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsKeptAsideWithAnErrorAndTheStoreStartsEmpty) {
  const std::string content = GetParam().content;
  WriteFile(path, content);
  // The first number is already taken, so the damaged file must get the next free one and leave
  // the earlier file as it is.
  WriteFile(path + ".damaged-1", "earlier");

  Preferences p;
  p.Open(path);
  EXPECT_FALSE(p.HasKey("Coin"));
  EXPECT_EQ(p.GetInt("Coin"), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  // The damaged file is moved, not copied, so nothing is left at the path until the next save.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ReadFile(path + ".damaged-1"), "earlier");
  EXPECT_EQ(ReadFile(path + ".damaged-2"), content);

  // The store works from there on, and the kept file is left alone.
  p.SetInt("Coin", 5);
  ASSERT_TRUE(p.Save());
  Preferences q;
  q.Open(path);
  EXPECT_EQ(q.GetInt("Coin"), 5);
  EXPECT_EQ(ReadFile(path + ".damaged-2"), content);
}

// The fixed seed gives the same 512 bytes on each run. Each takes the low 8 bits of one random
// number.
std::string RandomBytes() {
  std::mt19937 rng(42);
  std::string s(512, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Most of these are well-formed JSON that breaks a rule of the store. 2147483648 is INT32_MAX + 1,
// and 1e300 fits a double but is far above FLT_MAX, about 3.4e38. Several hold a readable "Coin",
// which must not be loaded: a damaged file is refused as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Truncated", R"({"int":{"Coin":3,"IsFir)"},
                      DamagedCase{"NotAnObject", "[1,2,3]"},
                      DamagedCase{"KindNotAnObject", R"({"int":[],"float":{},"string":{}})"},
                      DamagedCase{"IntAsText", R"({"int":{"Coin":"3"},"float":{},"string":{}})"},
                      DamagedCase{"IntAsFraction", R"({"int":{"Coin":1.5},"float":{},"string":{}})"},
                      DamagedCase{"IntTooLarge", R"({"int":{"Coin":2147483648},"float":{},"string":{}})"},
                      DamagedCase{"FloatTooLarge", R"({"int":{},"float":{"F":1e300},"string":{}})"},
                      DamagedCase{"TextAsNumber", R"({"int":{},"float":{},"string":{"S":1}})"},
                      DamagedCase{"KeyInTwoKinds", R"({"int":{"Coin":1},"float":{"Coin":1.0},"string":{}})"},
                      DamagedCase{"UnknownMember", R"({"int":{},"float":{},"string":{},"bool":{}})"},
                      DamagedCase{"RandomBytes", RandomBytes()}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A child process saves in an endless loop and reports each finished save through a pipe, and the
// parent kills it after a random delay. The parent then opens the file and compares its counter
// with the last report. The rounds share one file, so each child continues from what the one
// before left.
TEST_F(PreferencesTest, AKilledWriterAlwaysLeavesAWholeSavedFile) {
  // Big enough that one save takes several writes.
  auto payload = [](int i) {
    // The text follows from the counter, so a file mixing two saves can't match. For 27 it is
    // 200000 times 'b' (27 % 26 is 1) followed by "27".
    return std::string(200000, static_cast<char>('a' + i % 26)) + std::to_string(i);
  };
  // Fixes the series of delays before the kill, each from 1000 to 30999 microseconds. The moment
  // in the save that a kill hits still varies with the machine.
  std::mt19937 rng(7);
  int lastSeen = 0;
  for (int round = 0; round < 12; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Preferences p;
      p.Open(path);
      for (int i = p.GetInt("Counter") + 1;; ++i) {
        p.SetInt("Counter", i);
        p.SetString("Payload", payload(i));
        // `_exit` ends the child without running destructors or exit handlers. Returning would let
        // it go on through the rest of the test and the fixture's teardown, on the same folder as
        // the parent.
        if (!p.Save()) ::_exit(3);
        // Sent only after the save has returned, so a number in the pipe always stands for a
        // completed save.
        if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
      }
    }
    ::close(fds[1]);
    // On a busy disk a save can take longer than the whole kill window: the
    // last round waits for a first save, so the test always sees one land.
    int firstAck = 0;
    const bool lastRound = round == 11;
    // The read blocks until the child reports a save. If the child stops without one, the pipe
    // closes, the read comes back short and the value is reset to 0.
    if (lastRound && lastSeen == 0 && ::read(fds[0], &firstAck, sizeof firstAck) != sizeof firstAck)
      firstAck = 0;
    ::usleep(1000 + rng() % 30000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // False if the child left through one of its own exits, with code 3 for a failed save or 4 for
    // a failed report. The status printed is the raw one, so on Linux code 3 shows as 768.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << status;
    // A child killed before its first report leaves the pipe empty, and the previous round's
    // counter is then the lower bound. `firstAck` has to be included because it was already taken
    // out of the pipe.
    int acked = std::max(lastSeen, firstAck);
    // Empties the pipe, keeping the last number. The loop ends because the child is dead and the
    // parent has closed its own writing end. With that end open, the read would wait forever.
    int v;
    while (::read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    ::close(fds[0]);

    Preferences check;
    check.Open(path);
    // A half-written file would be found damaged on opening and logged, so an empty list means the
    // file was whole or did not exist yet.
    ASSERT_TRUE(errors.empty()) << errors[0];
    const int stored = check.GetInt("Counter");
    // Every acknowledged save is on disk; the one in flight may or may not be.
    EXPECT_GE(stored, acked);
    // The kill can fall between a finished save and its report. With 5 as the last report, the
    // file may hold 5 or 6, but never 7, as the child reports 6 before it starts on 7.
    EXPECT_LE(stored, acked + 1);
    // A counter of 0 means that no save has landed yet, so there is no payload to compare.
    if (stored > 0) {
      EXPECT_EQ(check.GetString("Payload"), payload(stored));
    }
    lastSeen = stored;
  }
  // Without this, a run in which no save was ever completed would pass with nothing tested.
  EXPECT_GT(lastSeen, 0);
}

}  // namespace
