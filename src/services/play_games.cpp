// SPDX-License-Identifier: MIT
#include "services/play_games.h"

#include "engine/delegate.h"
#include "engine/log.h"
#include "sdk/game_services.h"
#include "sdk/platform.h"

namespace contrail {

// Looks the game services up afresh on each call and keeps no state of its own. At start the
// services are initialised, activated and then asked to sign the player in, in that order. The
// static operations neither wait for that sign-in nor check that it succeeded.
void PlayGames::OnStart() {
  sdk::GameServices* games = sdk::Platform::Games();
  if (!games) return;
  const sdk::ClientConfiguration config = sdk::ClientConfiguration::Default();
  games->Initialize(config);
  games->Activate();
  SignIn();
}

void PlayGames::SignIn() {
  if (sdk::GameServices* games = sdk::Platform::Games())
    games->Authenticate(sdk::GameServices::Callback::From<&PlayGames::OnSignedIn>(this));
}

void PlayGames::OnSignedIn(bool) {
  // The same line whatever the outcome: a failed sign-in is not retried.
  engine::LogInfo("Authenticated ");
}

void PlayGames::UnlockAchievement(const std::string& id) {
  // The outcome goes to Ignore, so a rejected unlock is neither logged nor retried here.
  if (sdk::GameServices* games = sdk::Platform::Games())
    games->ReportProgress(id, 100.0, sdk::GameServices::Callback::From<&PlayGames::Ignore>());
}

void PlayGames::IncrementAchievement(const std::string& id, int32_t stepsToIncrement) {
  if (sdk::GameServices* games = sdk::Platform::Games())
    games->IncrementAchievement(id, stepsToIncrement,
                                sdk::GameServices::Callback::From<&PlayGames::Ignore>());
}

void PlayGames::ShowAchievementsUI() {
  if (sdk::GameServices* games = sdk::Platform::Games()) games->ShowAchievementsUI();
}

void PlayGames::AddScoreToLeaderboard(const std::string& leaderboardId, int64_t score) {
  // The service takes the score first and the board id second, the reverse of this method's own
  // parameters.
  if (sdk::GameServices* games = sdk::Platform::Games())
    games->ReportScore(score, leaderboardId, sdk::GameServices::Callback::From<&PlayGames::Ignore>());
}

void PlayGames::ShowLeaderboardsUI() {
  sdk::GameServices* games = sdk::Platform::Games();
  if (games) games->ShowLeaderboardUI();
  // Absent services count as not signed in, so the line below is logged with False even when there
  // was no leaderboard to show.
  const bool signedIn = games && games->IsAuthenticated();
  engine::LogInfo(std::string("ShowLeaderboardsUI AUITH ") + (signedIn ? "True" : "False"));
}

}  // namespace contrail
