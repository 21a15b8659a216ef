// SPDX-License-Identifier: MIT
#pragma once
/// The game-services backend as the game sees it: sign-in, achievement
/// progress, one or more leaderboards, and the screens that show them.

#include <cstdint>
#include <string>

#include "engine/delegate.h"

namespace sdk {

/// Options of the client; the game asks for none.
struct ClientConfiguration {
  static ClientConfiguration Default() { return {}; }
};

class GameServices {
 public:
  /// Told whether the request succeeded.
  using Callback = engine::Delegate<bool>;

  virtual ~GameServices() = default;

  /// Must come before Activate.
  virtual void Initialize(const ClientConfiguration& configuration) = 0;
  /// Makes this the service that the calls below go to.
  virtual void Activate() = 0;
  virtual void Authenticate(const Callback& callback) = 0;
  virtual bool IsAuthenticated() const = 0;
  /// `progress` is a percentage; 100 or more unlocks.
  virtual void ReportProgress(const std::string& achievementId, double progress,
                              const Callback& callback) = 0;
  virtual void IncrementAchievement(const std::string& achievementId, int32_t steps,
                                    const Callback& callback) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, const Callback& callback) = 0;
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
};

}  // namespace sdk
