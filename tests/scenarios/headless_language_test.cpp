// SPDX-License-Identifier: MIT
// A headless game speaks English whatever the machine's locale and the
// player's stored language, so its trace is the same byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/button.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "run_program.h"
#include "support/fresh_runtime.h"

namespace scenarios {
namespace {

/// Sets an environment variable for the test's length, and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, was_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string was_;
  bool had_ = false;
};

// Flies straight into the missiles to the game-over popup and declines it.
constexpr const char* kScript = R"(wait 0.5
click AcceptPolicyButton
frames 2
state
click PlayButton
wait 60
click DeclineButton
frames 2
state
)";

TEST(HeadlessLanguage, NeitherTheLocaleNorTheStoredChoiceChangesATrace) {
  const std::filesystem::path plain = FreshDir("language-plain");
  const scenarios::Run english = RunGame(plain, "--seed 5", kScript);
  ASSERT_EQ(english.status, 0) << english.err;

  const std::filesystem::path chosen = FreshDir("language-chosen");
  std::filesystem::create_directories(chosen / "data");
  std::ofstream(chosen / "data" / "prefs.json") << R"({"int":{},"float":{},"string":{"Language":"ja"}})";
  scenarios::Run other;
  {
    ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
    ScopedEnv messages("LC_MESSAGES", "fr_FR.UTF-8");
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    other = RunGame(chosen, "--seed 5", kScript);
  }
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(english.traceText.find(R"("title":"GameOver")"), std::string::npos);
  EXPECT_EQ(other.traceText, english.traceText);
}

TEST(HeadlessLanguage, AHeadlessSessionSpeaksEnglish) {
  const std::filesystem::path dir = FreshDir("language-session");
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "prefs.json") << R"({"int":{},"float":{},"string":{"Language":"ja"}})";
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  contrail::test::FreshSession session((dir / "data").string());
  EXPECT_EQ(session.Runtime().GetStrings().Language(), "en");
  engine::Button* play = engine::FindButton(session.Runtime().GetScene(), "PlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->Object().FindChild("Label")->GetComponent<engine::Text>()->text, "PLAY");
}

}  // namespace
}  // namespace scenarios
