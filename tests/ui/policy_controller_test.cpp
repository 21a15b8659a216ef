// SPDX-License-Identifier: MIT
#include "ui/policy_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/event_channel.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"
#include "ui_scene.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

// Each launch is a fresh runtime over the same data folder, as the game
// started again on the same phone.
class PolicyLaunchTest : public ::testing::Test {
 protected:
  // Ends the last launch by hand: members would otherwise be destroyed in reverse order of
  // declaration, log_ before runtime_, although the scene in that runtime was built with a
  // reference to the log.
  ~PolicyLaunchTest() override { Shutdown(); }

  // Starts the game anew: the old runtime goes first, a new one opens over the same dir_, and one
  // tick lets the components start. What a launch knows of an earlier one can thus come only from
  // the files in the folder. The policy is switched on whatever the caller passes.
  void Launch(UiSceneOptions options = {}) {
    Shutdown();
    options.withPolicy = true;
    runtime_ = std::make_unique<FreshRuntime>(1, dir_.Path().string());
    // Attached before the scene is built, so that messages written during the build and the first
    // tick are caught too.
    runtime_->GetLog().listeners.Add(
        engine::Delegate<engine::LogLevel, const std::string&>::From<&PolicyLaunchTest::OnLog>(this));
    log_ = std::make_unique<EventLog>();
    // Drops the pointers into the scene of the previous launch, which died with its runtime.
    s = UiScene{};
    s.Build(runtime_->GetScene(), *log_, options);
    runtime_->GetScene().Tick(1.0f / 60.0f);
  }

  // The runtime goes before the log its scene refers to. The pointers in s stay stale from here
  // until Launch fills them again.
  void Shutdown() {
    runtime_.reset();
    log_.reset();
    logLines.clear();
  }

  void PressBack() {
    runtime_->GetInput().Headless()->PressKey(engine::Key::Back);
    runtime_->GetScene().Tick(1.0f / 60.0f);
  }

  // The default 0 makes a missing key count as no consent.
  bool ConsentStored() const { return runtime_->GetPreferences().GetInt("IsPolicySigned", 0) == 1; }
  bool Quit() const { return runtime_->GetApplication().QuitRequested(); }
  std::vector<std::string> Lines(const std::string& prefix) const { return log_->Starting(prefix); }
  // Addresses in the order they were opened. The cast holds only while the runtime runs on the
  // headless backend, which records its calls.
  std::vector<std::string> Urls() const {
    std::vector<std::string> out;
    auto& backend = static_cast<engine::HeadlessApplicationBackend&>(runtime_->GetApplication().Backend());
    for (auto& call : backend.calls)
      if (call.kind == engine::AppEvent::OpenURL) out.push_back(call.argument);
    return out;
  }
  // Reads the file itself, not the preferences in memory, so it shows what a new launch would
  // find.
  std::string PrefsFile() const { return TempFolder::Read(dir_.File("prefs.json")); }

  // Every level but Info gets the prefix "error ", so a search in logLines must include the
  // prefix.
  void OnLog(engine::LogLevel level, const std::string& text) {
    logLines.push_back(std::string(level == engine::LogLevel::Info ? "info " : "error ") + text);
  }

  UiScene s;
  std::vector<std::string> logLines;

 private:
  TempFolder dir_{"policy"};
  std::unique_ptr<FreshRuntime> runtime_;
  std::unique_ptr<EventLog> log_;
};

// Compared as a whole vector, so a second announcement in the same launch fails as surely as a
// missing one.
const std::vector<std::string> kSignedOnce = {"IsPolicySigned true"};
const std::vector<std::string> kNone = {};

TEST_F(PolicyLaunchTest, FirstLaunchWaitsForConsentThenTheNextLaunchGoesStraightToTheMenu) {
  Launch();
  EXPECT_EQ(s.OpenTitles(), "Policy");
  EXPECT_EQ(s.VisiblePanels(), "Policy");
  EXPECT_FALSE(s.menuGroup->ActiveSelf());
  EXPECT_EQ(Lines("IsPolicySigned"), kNone);

  s.ui->AcceptPolicyScreen();

  EXPECT_TRUE(ConsentStored());
  // Announced before the popup goes, so the adverts start with the menu.
  EXPECT_EQ(Lines("IsPolicySigned"), kSignedOnce);
  // Kept in one named copy because Lines returns by value and the two iterators below must point
  // into the same vector.
  const auto lines = Lines("");
  const auto signedAt = std::find(lines.begin(), lines.end(), "IsPolicySigned true");
  const auto closedAt = std::find(lines.begin(), lines.end(), "close Policy");
  // Were the announcement missing, signedAt would be end(), which is below no position, and the
  // check would fail as well.
  EXPECT_LT(signedAt, closedAt);
  EXPECT_EQ(s.OpenTitles(), "");
  EXPECT_TRUE(s.menuGroup->ActiveSelf());

  Launch();
  EXPECT_EQ(Lines("open"), kNone);
  // The log is new with each launch, so this line was announced again from the stored consent,
  // with no popup opened.
  EXPECT_EQ(Lines("IsPolicySigned"), kSignedOnce);
  EXPECT_TRUE(s.menuGroup->ActiveSelf());
  EXPECT_TRUE(ConsentStored());
}

TEST_F(PolicyLaunchTest, AcceptedConsentIsOnDiskBeforeTheFrameEnds) {
  Launch();
  // No tick follows before the file is read, so the write has to happen inside this call.
  s.ui->AcceptPolicyScreen();
  // A crash right after the tap must not ask the player again.
  EXPECT_NE(PrefsFile().find("\"IsPolicySigned\":1"), std::string::npos) << PrefsFile();
}

TEST_F(PolicyLaunchTest, DecliningQuitsWithoutStoringSoTheNextLaunchAsksAgain) {
  Launch();
  s.ui->RejectPolicyScreen();
  EXPECT_TRUE(Quit());
  EXPECT_FALSE(ConsentStored());
  EXPECT_EQ(Lines("IsPolicySigned"), kNone);
  EXPECT_FALSE(s.menuGroup->ActiveSelf());

  Launch();
  EXPECT_EQ(s.OpenTitles(), "Policy");
  // The quit request belonged to the application of the runtime before, so the new launch starts
  // without one.
  EXPECT_FALSE(Quit());
}

TEST_F(PolicyLaunchTest, BackOnThePolicyDeclinesIt) {
  Launch();
  PressBack();
  EXPECT_TRUE(Quit());
  EXPECT_FALSE(ConsentStored());
  EXPECT_EQ(Lines("IsPolicySigned"), kNone);
  // Back is taken as a decision here, not as an ordinary close, so no OnBack is heard.
  EXPECT_EQ(Lines("OnBack"), kNone);

  Launch();
  EXPECT_EQ(s.OpenTitles(), "Policy");
}

TEST_F(PolicyLaunchTest, BackOnAPopupOverThePolicyClosesOnlyThatPopup) {
  Launch();
  s.ui->SettingsClicked();  // waits behind the policy
  s.popups->Close(PopupTitle::Policy);
  s.ui->ShowPolicyScreen();  // now the policy waits behind the settings
  // Guards the setup: Back must meet the settings on screen with the policy second in line,
  // otherwise the checks below would prove nothing.
  ASSERT_EQ(s.OpenTitles(), "Settings Policy");

  PressBack();
  EXPECT_FALSE(Quit());
  EXPECT_EQ(s.OpenTitles(), "Policy");
}

TEST_F(PolicyLaunchTest, WithTheDebugFlagThePolicyIsAskedEvenAfterConsent) {
  Launch();
  s.ui->AcceptPolicyScreen();

  UiSceneOptions debug;
  debug.isDebug = true;
  // The same folder still holds the consent, so only the flag can bring the question back. Until
  // it is answered again, neither the announcement nor the menu may come.
  Launch(debug);
  EXPECT_EQ(s.OpenTitles(), "Policy");
  EXPECT_EQ(Lines("IsPolicySigned"), kNone);
  EXPECT_FALSE(s.menuGroup->ActiveSelf());

  s.ui->AcceptPolicyScreen();
  EXPECT_EQ(Lines("IsPolicySigned"), kSignedOnce);
  EXPECT_TRUE(s.menuGroup->ActiveSelf());
}

TEST_F(PolicyLaunchTest, WithoutTheScreenNothingHappensButTheNote) {
  UiSceneOptions noScreen;
  noScreen.policyKnowsScreen = false;
  Launch(noScreen);
  // The text is matched whole, including the prefix OnLog adds.
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "info uIController is null!!"), logLines.end());
  EXPECT_EQ(s.OpenTitles(), "");
  EXPECT_EQ(Lines("IsPolicySigned"), kNone);
  EXPECT_FALSE(s.menuGroup->ActiveSelf());
}

TEST_F(PolicyLaunchTest, TheLinksOpenTheirAddressesAndChangeNothingElse) {
  Launch();
  s.ui->ShowTermsAndConditions();
  s.ui->ShowPrivacyPolicy();
  EXPECT_EQ(Urls(), (std::vector<std::string>{"https://example.com/terms", "https://example.com/privacy"}));
  EXPECT_EQ(s.OpenTitles(), "Policy");
  EXPECT_FALSE(ConsentStored());
  EXPECT_FALSE(Quit());
}

}  // namespace
}  // namespace contrail::test
