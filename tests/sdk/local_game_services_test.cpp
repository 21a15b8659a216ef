// SPDX-License-Identifier: MIT
#include "sdk/local_game_services.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/text.h"
#include "support/fresh_runtime.h"
#include "support/scene_fixture.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

// Exercises the local game services component through a scene: sign-in, achievement and score
// reports, the two list screens, and the text helpers for times and seconds. The fixture adds the
// component, fills its lists and opens its store on a file in a temporary folder. Delegates then
// copy what the component announces into plain vectors that the tests compare. Tests that play a
// restart add a second component on the same file, so what it knows of earlier play comes from the
// database.
class LocalGameServicesTest : public SceneFixture {
 protected:
  LocalGameServicesTest() {
    games = &Make("Games").AddComponent<sdk::LocalGameServices>();
    // The second entry has no rule text, which lets the achievements screen test check that such a
    // row shows an empty rule.
    games->achievements = {{"a1", "Pilot Officer", "Survive 10 s"}, {"a2", "Air Marshal"}};
    games->leaderboards = {{"best", "Best players"}};
    games->OpenStore(folder.File(sdk::LocalGameServices::kFileName));
    games->onAchievementReported.Add(
        engine::Delegate<const std::string&, double>::From<&LocalGameServicesTest::Reported>(this));
    Frame();
  }

 public:
  void Reported(const std::string& id, double progress) {
    // std::to_string prints a double with six decimals, so a report of 100.0 for a1 is kept as "a1
    // 100.000000".
    reports.push_back(id + " " + std::to_string(progress));
  }
  void SignedIn(bool ok) { signIns.push_back(ok); }
  void Unlocked(const std::string& title) { unlocks.push_back(title); }
  // Takes the service as a parameter so that a second component can report into the same unlocks
  // list. The constructor does not hook this event, so a test that checks unlocks must call this
  // first.
  void HearUnlocks(sdk::LocalGameServices& services) {
    services.onAchievementUnlocked.Add(
        engine::Delegate<const std::string&>::From<&LocalGameServicesTest::Unlocked>(this));
  }

 protected:
  TempFolder folder;
  sdk::LocalGameServices* games = nullptr;
  std::vector<std::string> reports;
  std::vector<bool> signIns;
  std::vector<std::string> unlocks;
};

TEST_F(LocalGameServicesTest, SignInSucceedsAfterAShortDelay) {
  games->Initialize(sdk::ClientConfiguration::Default());
  games->Activate();
  games->Authenticate(sdk::GameServices::Callback::From<&LocalGameServicesTest::SignedIn>(this));
  EXPECT_FALSE(games->IsAuthenticated());
  // The extra 0.05 s carries the clock past the delay, so the check does not hang on float
  // rounding at the exact moment.
  Advance(games->signInDelay + 0.05f);
  EXPECT_TRUE(games->IsAuthenticated());
  EXPECT_EQ(signIns, std::vector<bool>{true});
}

TEST_F(LocalGameServicesTest, SignInBeforeActivationFails) {
  games->Authenticate(sdk::GameServices::Callback::From<&LocalGameServicesTest::SignedIn>(this));
  // No frame runs between the call and this check, so the refusal must reach the callback within
  // Authenticate itself.
  EXPECT_EQ(signIns, std::vector<bool>{false});
  EXPECT_FALSE(games->IsAuthenticated());
}

TEST_F(LocalGameServicesTest, EveryReportIsHeardButAnUnlockIsStoredOnce) {
  for (int i = 0; i < 3; ++i) games->ReportProgress("a1", 100.0, {});
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(games->Store().Achievements().size(), 1u);
}

// The notice of an unlock comes once, by the achievement's title (its id when
// the list has none), and never for one a player earned on an earlier run.
TEST_F(LocalGameServicesTest, AnUnlockIsAnnouncedOnceAndOnlyTheFirstTime) {
  HearUnlocks(*games);
  // Partial progress must announce nothing; of the three full reports that follow, only the first
  // may.
  games->ReportProgress("a1", 40.0, {});
  for (int i = 0; i < 3; ++i) games->ReportProgress("a1", 100.0, {});
  games->ReportProgress("unlisted", 100.0, {});
  EXPECT_EQ(unlocks, (std::vector<std::string>{"Pilot Officer", "unlisted"}));

  // Both components write to this list, so it is emptied before the second one reports.
  unlocks.clear();
  sdk::LocalGameServices& again = Make("Again").AddComponent<sdk::LocalGameServices>();
  again.achievements = games->achievements;
  again.OpenStore(folder.File(sdk::LocalGameServices::kFileName));
  HearUnlocks(again);
  again.ReportProgress("a1", 100.0, {});
  again.ReportProgress("a2", 100.0, {});
  EXPECT_EQ(unlocks, std::vector<std::string>{"Air Marshal"});
}

TEST_F(LocalGameServicesTest, TheAchievementsScreenListsLockedAndUnlocked) {
  // Unlocking only the second entry shows that rows keep the order of the list instead of putting
  // unlocked ones first.
  games->ReportProgress("a2", 100.0, {});
  games->ShowAchievementsUI();
  ASSERT_TRUE(games->IsAchievementsOpen());
  const auto& rows = games->AchievementRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->text, "Pilot Officer");
  EXPECT_EQ(sdk::LocalGameServices::RowTimeOf(*rows[0]), "Locked");
  EXPECT_EQ(sdk::LocalGameServices::RowRuleOf(*rows[0]), "Survive 10 s");
  EXPECT_EQ(rows[1]->text, "Air Marshal");
  EXPECT_EQ(sdk::LocalGameServices::RowRuleOf(*rows[1]), "");
  // Unlocked: the time it was earned, in local time ("24 Dec 2026, 21:04").
  const std::string at = sdk::LocalGameServices::RowTimeOf(*rows[1]);
  // The time is that of the test run, so only its length is checked: "24 Dec 2026, 21:04" has 18
  // characters.
  EXPECT_EQ(at.size(), 18u) << at;
  EXPECT_EQ(at.find("UTC"), std::string::npos) << at;

  ASSERT_EQ(engine::ClickButton(Scene(), "CloseAchievementsButton"), engine::ClickResult::Clicked);
  EXPECT_FALSE(games->IsAchievementsOpen());
}

TEST_F(LocalGameServicesTest, TheLeaderboardScreenShowsTheTopTenBestFirst) {
  // Scores arrive worst first, 1 to 12, so the screen has to sort them; the best ten run from 12
  // down to 3, and 1 and 2 drop out.
  for (int64_t s = 1; s <= 12; ++s) games->ReportScore(s, "best", {});
  games->ShowLeaderboardUI();
  ASSERT_TRUE(games->IsLeaderboardOpen());
  const auto& rows = games->LeaderboardRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0]->text, "12 s");
  EXPECT_EQ(rows[9]->text, "3 s");
}

TEST(LocalTimeText, StoredTimesAreShownInTheLocalZoneAndOtherTextsAsTheyAre) {
  FreshRuntime rt;  // the English table's month names and order
  const char* saved = std::getenv("TZ");
  // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string was = saved ? saved : "";
  struct Case {
    const char* zone;  // POSIX form: the offset is west of UTC
    const char* stored;
    const char* shown;
  };
  // CET-1 is one hour ahead of UTC, so 23:30 on 31 December becomes 00:30 on 1 January. EST5 is
  // five hours behind, so 02:00 on 1 March becomes 21:00 on 28 February. Seconds are cut, not
  // rounded: 21:04:59 shows as 21:04. A month of 13 or a suffix other than UTC leaves the text
  // unchanged.
  const Case cases[] = {
      {"UTC0", "2026-12-24 21:04:59 UTC", "24 Dec 2026, 21:04"},
      {"CET-1", "2026-12-24 21:04:00 UTC", "24 Dec 2026, 22:04"},
      {"CET-1", "2026-12-31 23:30:00 UTC", "01 Jan 2027, 00:30"},  // over the year's end
      {"EST5", "2026-03-01 02:00:00 UTC", "28 Feb 2026, 21:00"},   // back over a month's end
      {"UTC0", "yesterday", "yesterday"},
      {"UTC0", "2026-13-01 00:00:00 UTC", "2026-13-01 00:00:00 UTC"},
      {"UTC0", "2026-12-24 21:04:00 CET", "2026-12-24 21:04:00 CET"},
      {"UTC0", "", ""},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    // Makes the C library read the changed TZ before the conversion.
    tzset();
    EXPECT_EQ(sdk::LocalTimeText(c.stored), c.shown) << c.zone << " " << c.stored;
  }
  // The zone belongs to the whole process, so it is put back for later tests; a variable that was
  // unset is removed, not left empty.
  if (saved) {
    setenv("TZ", was.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SecondsText, WholeSecondsCarryTheirUnit) {
  FreshRuntime rt;
  EXPECT_EQ(sdk::SecondsText(0), "0 s");
  EXPECT_EQ(sdk::SecondsText(12), "12 s");
  EXPECT_EQ(sdk::SecondsText(12345), "12,345 s");
}

TEST_F(LocalGameServicesTest, AnEmptyLeaderboardSaysSo) {
  games->ShowLeaderboardUI();
  // The message takes a row of its own, so the list has a first row even without scores.
  EXPECT_EQ(games->LeaderboardRows()[0]->text, "No scores yet");
}

TEST_F(LocalGameServicesTest, UnlocksAreStillThereAfterARestart) {
  games->ReportProgress("a1", 100.0, {});
  sdk::LocalGameServices& again = Make("Again").AddComponent<sdk::LocalGameServices>();
  // This component is given no achievements list, so the unlock can only come from the file.
  again.OpenStore(folder.File(sdk::LocalGameServices::kFileName));
  auto a = again.Store().FindAchievement("a1");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->Unlocked());
}

TEST_F(LocalGameServicesTest, AStoreOpenedAgainKnowsOnlyItsOwnUnlocks) {
  games->ReportProgress("a1", 100.0, {});
  // If unlocks remembered from the first file outlived this call, the next a1 report would be
  // taken as already stored and the new file would end with one achievement instead of two.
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

// A database of any size (200,000 achievements a tool put there) opens and
// shows its screen with a bounded read: the listed achievements first, then
// as many others as the screen has rows for.
TEST_F(LocalGameServicesTest, TheAchievementsScreenReadsABoundedPartOfAHugeDatabase) {
  const std::string path = folder.File("huge.db");
  {
    // Opening the store creates the tables; the scope closes it before the plain SQLite connection
    // fills them.
    sdk::GameServicesStore make;
    ASSERT_TRUE(make.Open(path));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The ids run from b000001 to b200000, plus the listed a2. The other listed one, a1, is left
  // out, so its row must come from the list and read as locked.
  ASSERT_EQ(sqlite3_exec(db,
                         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) "
                         "INSERT INTO achievements (id, progress, unlocked_at) "
                         "SELECT printf('b%06d', x), 100, '2024-05-01 12:00:00 UTC' FROM n;"
                         "INSERT INTO achievements (id, progress, unlocked_at) VALUES ('a2', 100, 't');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  games->OpenStore(path);
  games->ShowAchievementsUI();
  int shown = 0;
  // The flag that hides or shows a row sits two levels above its text, so this counts the rows on
  // display, not the texts that exist.
  for (engine::Text* row : games->AchievementRows()) shown += row->Object().Parent()->Parent()->ActiveSelf();
  EXPECT_EQ(shown, sdk::LocalGameServices::kMaxAchievementRows);
  ASSERT_GE(games->AchievementRows().size(), 3u);
  EXPECT_EQ(games->AchievementRows()[0]->text, "Pilot Officer");
  EXPECT_EQ(sdk::LocalGameServices::RowTimeOf(*games->AchievementRows()[0]), "Locked");
  EXPECT_EQ(games->AchievementRows()[1]->text, "Air Marshal");
  // The stored time is just "t", so the check asks only that the row is not locked.
  EXPECT_NE(sdk::LocalGameServices::RowTimeOf(*games->AchievementRows()[1]), "Locked");
  EXPECT_EQ(games->AchievementRows()[2]->text, "b000001");
}

}  // namespace
}  // namespace contrail::test
