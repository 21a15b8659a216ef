// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "engine/log.h"
#include "sdk/game_services.h"
#include "sdk/platform.h"
#include "services/achievements_controller.h"
#include "services/gpgs_ids.h"
#include "services/play_games.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

/// Game services that write down every request; sign-in completes when the test says.
class RecordingGameServices : public sdk::GameServices {
 public:
  // Registration happens on construction, so a fixture that holds this fake as a member has it in
  // place before its own constructor body adds any component.
  RecordingGameServices() { sdk::Platform::SetGames(this); }
  ~RecordingGameServices() override { sdk::Platform::Forget(static_cast<sdk::GameServices*>(this)); }

  void Initialize(const sdk::ClientConfiguration&) override { calls.push_back("initialize"); }
  void Activate() override { calls.push_back("activate"); }
  // The callback is kept rather than run, which holds the sign-in open until CompleteSignIn. A
  // second request would replace the first one's callback.
  void Authenticate(const Callback& callback) override {
    calls.push_back("authenticate");
    pendingSignIn = callback;
  }
  bool IsAuthenticated() const override { return authenticated; }
  // The progress is cut to a whole number for the record, so 100.0 is written as "progress <id>
  // 100". The callback is dropped, so no test sees a report complete.
  void ReportProgress(const std::string& id, double progress, const Callback&) override {
    calls.push_back("progress " + id + " " + std::to_string(static_cast<int>(progress)));
  }
  void IncrementAchievement(const std::string& id, int32_t steps, const Callback&) override {
    calls.push_back("increment " + id + " " + std::to_string(steps));
  }
  void ReportScore(int64_t score, const std::string& board, const Callback&) override {
    calls.push_back("score " + board + " " + std::to_string(score));
  }
  void ShowAchievementsUI() override { calls.push_back("achievements screen"); }
  void ShowLeaderboardUI() override { calls.push_back("leaderboard screen"); }

  // The flag is set before the callback runs, so a callback that asks IsAuthenticated already sees
  // the outcome. Authenticate must have been called first, since it is what stores the callback.
  void CompleteSignIn(bool ok) {
    authenticated = ok;
    pendingSignIn(ok);
  }

  // Requests are kept in the order they arrive. Tests compare the whole list, so an unexpected
  // extra request fails them as surely as a missing one.
  std::vector<std::string> calls;
  bool authenticated = false;
  Callback pendingSignIn;
};

// Survival seconds that unlock each achievement, in the order in which the cases expect them to be
// checked. The case table fills the fields by position, so reordering them would silently change
// what the cases mean.
struct Thresholds {
  int32_t pilot_officer, flight_lieutenant, wing_commander, group_captain, air_marshal;
};

struct UnlockCase {
  const char* name;
  Thresholds thresholds;
  int32_t score;
  // It points at the identifier itself, which must outlive the case.
  const std::string* unlocked;  // null: nothing
};

// One controller in a scene, driven through the event channel and observed through the requests it
// makes of the fake services.
class AchievementsTest : public SceneFixture {
 protected:
  // The members are built before this body runs, so the fake is already registered when the
  // controller is added. The frame then passes before any test raises a score.
  AchievementsTest() {
    achievements = &Make("Controllers").AddComponent<AchievementsController>();
    Frame();
  }
  // Raising the event instead of calling the controller means the controller's subscription is
  // tested too.
  void Score(int32_t seconds) {
    GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::ScoreChanged, seconds);
  }
  void Set(const Thresholds& t) {
    achievements->pilot_officer = t.pilot_officer;
    achievements->flight_lieutenant = t.flight_lieutenant;
    achievements->wing_commander = t.wing_commander;
    achievements->group_captain = t.group_captain;
    achievements->air_marshal = t.air_marshal;
  }

  // As a member of the derived fixture it is destroyed before the SceneFixture base, so nothing
  // that runs in the base's teardown can count on these services.
  RecordingGameServices games;
  AchievementsController* achievements = nullptr;
};

// WithParamInterface only adds the parameter. TestWithParam would bring in a second gtest Test
// base beside the one SceneFixture already supplies.
class UnlockCheckTest : public AchievementsTest, public ::testing::WithParamInterface<UnlockCase> {};

// Thresholds must equal the score, not merely be passed: with 10, 20, 30, 40, 50 a score of 11
// requests nothing. With 10, 25, 25, 40, 50 a score of 25 matches two, and the full comparison
// shows that only the earlier one is requested.
TEST_P(UnlockCheckTest, TheFirstEqualThresholdInCheckOrderUnlocks) {
  const UnlockCase& c = GetParam();
  Set(c.thresholds);
  Score(c.score);
  std::vector<std::string> expected;
  if (c.unlocked) expected.push_back("progress " + *c.unlocked + " 100");
  EXPECT_EQ(games.calls, expected);
}

// The last argument names each case after its name field. Gtest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, UnlockCheckTest,
    ::testing::Values(
        UnlockCase{"PilotOfficer", {10, 20, 30, 40, 50}, 10, &GPGSIds::achievement_pilot_officer},
        UnlockCase{"FlightLieutenant", {10, 20, 30, 40, 50}, 20, &GPGSIds::achievement_flight_lieutenant},
        UnlockCase{"WingCommander", {10, 20, 30, 40, 50}, 30, &GPGSIds::achievement_wing_commander},
        UnlockCase{"GroupCaptain", {10, 20, 30, 40, 50}, 40, &GPGSIds::achievement_group_captain},
        UnlockCase{"AirMarshal", {10, 20, 30, 40, 50}, 50, &GPGSIds::achievement_air_marshal},
        UnlockCase{"NoneEqual", {10, 20, 30, 40, 50}, 11, nullptr},
        // Thresholds left at 0 match in the first second; the earliest in check order wins.
        UnlockCase{"AllUnsetInFirstSecond", {0, 0, 0, 0, 0}, 0, &GPGSIds::achievement_pilot_officer},
        UnlockCase{"EarliestZeroWins", {5, 7, 9, 0, 0}, 0, &GPGSIds::achievement_group_captain},
        // Of two equal thresholds only the earlier in check order ever unlocks.
        UnlockCase{"EqualThresholds", {10, 25, 25, 40, 50}, 25, &GPGSIds::achievement_flight_lieutenant},
        UnlockCase{"EqualLateThresholds", {10, 20, 30, 45, 45}, 45, &GPGSIds::achievement_group_captain}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller does not remember what it has unlocked: three raises of 3 against a threshold of
// 3 give three requests. The raise of 4 equals no threshold, so the count stays at three.
TEST_F(AchievementsTest, TheSameSecondIsReportedOnEveryFrameOfIt) {
  Set({3, 20, 30, 40, 50});
  for (int i = 0; i < 3; ++i) Score(3);
  Score(4);
  EXPECT_EQ(games.calls.size(), 3u);
}

struct SurvivedCase {
  const char* name;
  // Seconds before the cut to a whole number, which the test makes itself.
  float surviveTime;
  std::vector<std::string> reported;
};

class SurvivedForTest : public AchievementsTest, public ::testing::WithParamInterface<SurvivedCase> {};

// The cast turns 0.9 into 0, for which no score may be sent, while 59.7 becomes 59 and 1.0 stays
// 1, the smallest value reported.
TEST_P(SurvivedForTest, ReportsWholeSecondsAboveZero) {
  // The game mode cuts the survive time toward zero.
  achievements->SurvivedFor(static_cast<int32_t>(GetParam().surviveTime));
  EXPECT_EQ(games.calls, GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SurvivedForTest,
    ::testing::Values(
        SurvivedCase{"UnderOneSecond", 0.9f, {}},
        SurvivedCase{"FiftyNinePointSeven", 59.7f, {"score " + GPGSIds::leaderboard_best_players + " 59"}},
        SurvivedCase{"ExactlyOne", 1.0f, {"score " + GPGSIds::leaderboard_best_players + " 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the log is recorded as well as the requests, because PlayGames tells the outcome of a call
// only in its log lines.
class PlayGamesTest : public SceneFixture {
 protected:
  PlayGamesTest() {
    Runtime().GetLog().listeners.Add(
        engine::Delegate<engine::LogLevel, const std::string&>::From<&PlayGamesTest::Logged>(this));
  }

 public:
  void Logged(engine::LogLevel, const std::string& text) { logs.push_back(text); }

 protected:
  RecordingGameServices games;
  std::vector<std::string> logs;
};

// All three requests are out after one frame although the sign-in is still open. Failing it
// afterwards must still log a line, one that ends right after the space.
TEST_F(PlayGamesTest, StartSignsInWithoutWaitingAndLogsEitherOutcome) {
  Make("Services").AddComponent<PlayGames>();
  Frame();
  const std::vector<std::string> expected{"initialize", "activate", "authenticate"};
  EXPECT_EQ(games.calls, expected);
  games.CompleteSignIn(false);
  EXPECT_EQ(logs, std::vector<std::string>{"Authenticated "});
}

// The screen is requested even when nobody is signed in; the flag changes only the logged word.
// Setting the flag directly changes the state without running a sign-in callback.
TEST_F(PlayGamesTest, TheLeaderboardBeforeSignInLogsFalseAfterAskingForTheScreen) {
  PlayGames::ShowLeaderboardsUI();
  EXPECT_EQ(games.calls, std::vector<std::string>{"leaderboard screen"});
  EXPECT_EQ(logs, std::vector<std::string>{"ShowLeaderboardsUI AUITH False"});
  games.authenticated = true;
  PlayGames::ShowLeaderboardsUI();
  EXPECT_EQ(logs.back(), "ShowLeaderboardsUI AUITH True");
}

// No PlayGames component is added, so the calls must work without one. The score 5000000000 is
// above the 32-bit maximum of 2147483647, so narrowing it anywhere on the way would change the
// recorded text.
TEST_F(PlayGamesTest, StaticOperationsReachTheService) {
  PlayGames::UnlockAchievement(GPGSIds::achievement_wing_commander);
  PlayGames::IncrementAchievement(GPGSIds::achievement_air_marshal, 3);
  PlayGames::AddScoreToLeaderboard(GPGSIds::leaderboard_best_players, 5000000000LL);
  PlayGames::ShowAchievementsUI();
  const std::vector<std::string> expected{"progress " + GPGSIds::achievement_wing_commander + " 100",
                                          "increment " + GPGSIds::achievement_air_marshal + " 3",
                                          "score " + GPGSIds::leaderboard_best_players + " 5000000000",
                                          "achievements screen"};
  EXPECT_EQ(games.calls, expected);
}

// Each pair is compared once, because j starts after i; six identifiers give 15 comparisons. Two
// equal ones would send different achievements to the same entry.
TEST(GPGSIdsTest, EveryIdentifierIsItsOwn) {
  const std::vector<std::string> ids{
      GPGSIds::achievement_air_marshal,       GPGSIds::achievement_group_captain,
      GPGSIds::achievement_flight_lieutenant, GPGSIds::achievement_pilot_officer,
      GPGSIds::leaderboard_best_players,      GPGSIds::achievement_wing_commander};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_FALSE(ids[i].empty());
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
  }
}

}  // namespace
}  // namespace contrail::test
