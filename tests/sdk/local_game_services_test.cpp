#include "sdk/local_game_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/text.h"
#include "sdk/temp_folder.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

class LocalGameServicesTest : public SceneFixture {
 protected:
  LocalGameServicesTest() {
    games = &Make("Games").AddComponent<sdk::LocalGameServices>();
    games->achievements = {{"a1", "Pilot Officer"}, {"a2", "Air Marshal"}};
    games->leaderboards = {{"best", "Best players"}};
    games->OpenStore(folder.File(sdk::LocalGameServices::kFileName));
    games->onAchievementReported.Add(
        engine::Delegate<const std::string&, double>::From<&LocalGameServicesTest::Reported>(this));
    Frame();
  }

 public:
  void Reported(const std::string& id, double progress) { reports.push_back(id + " " + std::to_string(progress)); }
  void SignedIn(bool ok) { signIns.push_back(ok); }

 protected:

  TempFolder folder;
  sdk::LocalGameServices* games = nullptr;
  std::vector<std::string> reports;
  std::vector<bool> signIns;
};

TEST_F(LocalGameServicesTest, SignInSucceedsAfterAShortDelay) {
  games->Initialize(sdk::ClientConfiguration::Default());
  games->Activate();
  games->Authenticate(sdk::GameServices::Callback::From<&LocalGameServicesTest::SignedIn>(this));
  EXPECT_FALSE(games->IsAuthenticated());
  Advance(games->signInDelay + 0.05f);
  EXPECT_TRUE(games->IsAuthenticated());
  EXPECT_EQ(signIns, std::vector<bool>{true});
}

TEST_F(LocalGameServicesTest, SignInBeforeActivationFails) {
  games->Authenticate(sdk::GameServices::Callback::From<&LocalGameServicesTest::SignedIn>(this));
  EXPECT_EQ(signIns, std::vector<bool>{false});
  EXPECT_FALSE(games->IsAuthenticated());
}

TEST_F(LocalGameServicesTest, EveryReportIsHeardButAnUnlockIsStoredOnce) {
  for (int i = 0; i < 3; ++i) games->ReportProgress("a1", 100.0, {});
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(games->Store().Achievements().size(), 1u);
}

TEST_F(LocalGameServicesTest, TheAchievementsScreenListsLockedAndUnlocked) {
  games->ReportProgress("a2", 100.0, {});
  games->ShowAchievementsUI();
  ASSERT_TRUE(games->IsAchievementsOpen());
  const auto& rows = games->AchievementRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->text, "Pilot Officer:  locked");
  EXPECT_EQ(rows[1]->text.rfind("Air Marshal:  unlocked ", 0), 0u) << rows[1]->text;

  ASSERT_EQ(engine::ClickButton(Scene(), "CloseAchievementsButton"), engine::ClickResult::Clicked);
  EXPECT_FALSE(games->IsAchievementsOpen());
}

TEST_F(LocalGameServicesTest, TheLeaderboardScreenShowsTheTopTenBestFirst) {
  for (int64_t s = 1; s <= 12; ++s) games->ReportScore(s, "best", {});
  games->ShowLeaderboardUI();
  ASSERT_TRUE(games->IsLeaderboardOpen());
  const auto& rows = games->LeaderboardRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0]->text.rfind(" 1.      12", 0), 0u) << rows[0]->text;
  EXPECT_EQ(rows[9]->text.rfind("10.       3", 0), 0u) << rows[9]->text;
}

TEST_F(LocalGameServicesTest, AnEmptyLeaderboardSaysSo) {
  games->ShowLeaderboardUI();
  EXPECT_EQ(games->LeaderboardRows()[0]->text, "No scores yet");
}

TEST_F(LocalGameServicesTest, UnlocksAreStillThereAfterARestart) {
  games->ReportProgress("a1", 100.0, {});
  sdk::LocalGameServices& again = Make("Again").AddComponent<sdk::LocalGameServices>();
  again.OpenStore(folder.File(sdk::LocalGameServices::kFileName));
  auto a = again.Store().FindAchievement("a1");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->Unlocked());
}

TEST_F(LocalGameServicesTest, AStoreOpenedAgainKnowsOnlyItsOwnUnlocks) {
  games->ReportProgress("a1", 100.0, {});
  games->OpenStore(folder.File("other.db"));
  games->ReportProgress("a1", 100.0, {});  // not unlocked in this file yet: stored
  games->ReportProgress("a2", 100.0, {});
  games->ReportProgress("a2", 100.0, {});
  const auto stored = games->Store().Achievements();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_TRUE(stored[0].Unlocked());
  EXPECT_TRUE(stored[1].Unlocked());
  EXPECT_EQ(reports.size(), 4u);
}

}  // namespace
}  // namespace contrail::test
