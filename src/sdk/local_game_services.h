// SPDX-License-Identifier: MIT
#pragma once
/// The game services that ship: the player is signed in locally after a short
/// delay, achievements and scores live in a SQLite file in the game's data
/// folder, and the two screens are overlays over the game (the local top ten,
/// and the achievements with locked or unlocked and when).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/std_compat.h"
#include "sdk/game_services.h"
#include "sdk/game_services_store.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace sdk {

/// A time as the store keeps it ("2024-05-01 12:00:00 UTC") in the player's
/// local time, as a player reads it ("01 May 2024, 14:00"); a text in any
/// other form comes back as it is.
std::string LocalTimeText(std::string_view stored);
/// Whole seconds as a player reads them: "12 s".
std::string SecondsText(long long seconds);

class LocalGameServices : public engine::Behaviour, public GameServices {
 public:
  /// An entry of the console's list: what the screens call an achievement or a board.
  struct Entry {
    std::string id;
    /// Its name: a string table key, or a text shown as it is.
    std::string title;
    /// How it is earned, shown under an achievement's title (a string table
    /// key, or a text shown as it is); empty for none.
    std::string rule{};
    /// The count the rule's text holds as {count} (its plural form follows
    /// it), or -1 for a rule without one.
    int64_t ruleCount = -1;
  };

  static constexpr const char* kFileName = "game_services.db";
  static constexpr int kTopCount = 10;
  /// The most rows the achievements screen shows: the listed achievements,
  /// then others reported, in the order of their ids.
  static constexpr int kMaxAchievementRows = 50;

  /// The achievements the achievements screen lists, in this order (reported
  /// ids missing here are listed after them).
  std::vector<Entry> achievements;
  /// The leaderboard screen shows the first of these (or, when empty, the
  /// board of the latest score).
  std::vector<Entry> leaderboards;
  /// Seconds a sign-in takes.
  float signInDelay = 0.5f;
  /// Achievements a server of online scores has confirmed (a run it verified
  /// reached them); the achievements screen says so beside their time.
  std::vector<std::string> confirmedAchievements;

  LocalGameServices();
  /// Copies the settings, not the state of a run.
  LocalGameServices(const LocalGameServices& other);
  ~LocalGameServices() override;

  /// Opens the database (see GameServicesStore::Open); an empty path keeps it
  /// in memory. Reports before this go to a store in memory.
  void OpenStore(const std::string& path);
  GameServicesStore& Store() { return *store_; }

  void Initialize(const ClientConfiguration& configuration) override;
  void Activate() override;
  void Authenticate(const Callback& callback) override;
  bool IsAuthenticated() const override { return authenticated_; }
  void ReportProgress(const std::string& achievementId, double progress, const Callback& callback) override;
  void IncrementAchievement(const std::string& achievementId, int32_t steps,
                            const Callback& callback) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, const Callback& callback) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;

  /// Closes whichever screen is open.
  void CloseScreens();
  /// The best `count` times of the board the leaderboard screen shows, best first.
  std::vector<GameServicesStore::Score> TopScores(int count) const;

  bool IsLeaderboardOpen() const;
  bool IsAchievementsOpen() const;
  /// The screens' rows as shown (for the desktop and for tests).
  const std::vector<engine::Text*>& LeaderboardRows() const { return leaderboardRows_; }
  const std::vector<engine::Text*>& AchievementRows() const { return achievementRows_; }
  /// The rule shown under the title of an achievement row's main label.
  static const std::string& RowRuleOf(const engine::Text& label);
  /// The time (or "Locked") shown at the right of the row of a main label.
  static const std::string& RowTimeOf(const engine::Text& label);

  /// Heard on every score reported, with the board and the score.
  engine::MulticastDelegate<const std::string&, long long> onScoreReported;
  /// Heard on every progress report, with the achievement and the percentage.
  engine::MulticastDelegate<const std::string&, double> onAchievementReported;
  /// Heard once when an achievement first unlocks (not when one unlocked on
  /// an earlier day is reported again), with its title, or its id when the
  /// list has no entry for it.
  engine::MulticastDelegate<const std::string&> onAchievementUnlocked;
  /// Heard when a screen opens (true) or closes (false), with its name
  /// ("leaderboard", "achievements").
  engine::MulticastDelegate<const char*, bool> onScreenShown;

 protected:
  void OnFrame() override;

 private:
  /// The time now as the store keeps it ("2024-05-01 12:00:00 UTC"), written
  /// into `text`.
  static std::string_view Now(std::array<char, 32>& text);
  void BuildScreens();
  std::string Board() const;
  /// One row of a screen: a lead (rank or mark), the main label (appended to
  /// `out`) and a time at the right.
  /// `withRule`: a second, smaller line under the main label (an achievement's rule).
  void AddRow(engine::SceneObject& window, const std::string& name, int index,
              std::vector<engine::Text*>& out, bool withRule = false);
  /// An achievement's title from the list, else its id.
  const std::string& TitleOf(const std::string& achievementId) const;
  /// The lead ("Rank") or time ("Time") label of the row of a main label.
  static engine::Text& RowPart(const engine::Text& label, const char* part);
  /// Shows `screen` alone, announcing what opens and closes.
  void ShowOnly(engine::SceneObject* screen);
  engine::SceneObject& BuildScreen(const std::string& name, const std::string& title,
                                   const std::string& closeName, int rows, std::vector<engine::Text*>& out);

  struct ByText {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
  };

  std::unique_ptr<GameServicesStore> store_;
  /// Unlocks already stored, so that a report repeated every frame costs no
  /// write. Its entries live in room kept in this object (a set's entries
  /// would otherwise each be allocated when an achievement unlocks in play);
  /// only more unlocks than it holds go to the heap.
  std::array<std::byte, 2048> unlockedRoom_;
  engine::pmr::monotonic_buffer_resource unlockedMemory_{unlockedRoom_.data(), unlockedRoom_.size()};
  engine::pmr::set<engine::pmr::string, ByText> unlocked_{&unlockedMemory_};
  bool initialized_ = false;
  bool activated_ = false;
  bool authenticated_ = false;
  float signInLeft_ = -1.0f;
  std::vector<Callback> signInCallbacks_;

  engine::SceneObject* canvas_ = nullptr;
  engine::SceneObject* leaderboardScreen_ = nullptr;
  engine::SceneObject* achievementsScreen_ = nullptr;
  engine::Text* leaderboardTitle_ = nullptr;
  std::vector<engine::Text*> leaderboardRows_;
  std::vector<engine::Text*> achievementRows_;

  ENGINE_COMPONENT(LocalGameServices)
};

}  // namespace sdk
