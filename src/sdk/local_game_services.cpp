#include "sdk/local_game_services.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/button.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "sdk/overlay.h"
#include "sdk/platform.h"

namespace sdk {

namespace {
constexpr float kRowHeight = 110.0f;
}

LocalGameServices::LocalGameServices() : store_(std::make_unique<GameServicesStore>()) {}

LocalGameServices::LocalGameServices(const LocalGameServices& other)
    : engine::Behaviour(other),
      GameServices(other),
      achievements(other.achievements),
      leaderboards(other.leaderboards),
      signInDelay(other.signInDelay),
      store_(std::make_unique<GameServicesStore>()) {}

LocalGameServices::~LocalGameServices() { Platform::Forget(static_cast<GameServices*>(this)); }

std::string_view LocalGameServices::Now(std::array<char, 32>& text) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  const size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S UTC", &utc);
  return std::string_view(text.data(), n);
}

void LocalGameServices::OpenStore(const std::string& path) {
  // The reports of play are written off the frame.
  if (!path.empty()) store_->SetWriter(&engine::Runtime::Get().GetDiskWriter());
  store_->Open(path);
  unlocked_.clear();
  unlockedMemory_.release();
  for (const auto& a : store_->Achievements())
    if (a.Unlocked()) unlocked_.emplace(a.id);
}

void LocalGameServices::Initialize(const ClientConfiguration&) { initialized_ = true; }

void LocalGameServices::Activate() {
  if (!initialized_) {
    engine::LogError("Game services: activated before initialisation");
    return;
  }
  activated_ = true;
}

void LocalGameServices::Authenticate(const Callback& callback) {
  if (!activated_) {
    engine::LogError("Game services: sign-in asked before the service was activated");
    if (callback) callback(false);
    return;
  }
  if (authenticated_) {
    if (callback) callback(true);
    return;
  }
  signInCallbacks_.push_back(callback);
  if (signInLeft_ < 0.0f) signInLeft_ = signInDelay;
}

void LocalGameServices::OnFrame() {
  if (signInLeft_ < 0.0f) return;
  signInLeft_ -= engine::Runtime::Get().GetTime().deltaTime;
  if (signInLeft_ > 0.0f) return;
  signInLeft_ = -1.0f;
  authenticated_ = true;
  std::vector<Callback> callbacks;
  callbacks.swap(signInCallbacks_);
  for (const Callback& c : callbacks)
    if (c) c(true);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double progress, const Callback& callback) {
  onAchievementReported.Invoke(achievementId, progress);
  if (achievementId.empty()) {
    engine::LogError("Game services: progress reported without an achievement id");
    if (callback) callback(false);
    return;
  }
  const bool unlocks = progress >= 100.0;
  if (unlocks && unlocked_.find(achievementId) != unlocked_.end()) {
    // Stored once; the same report comes every frame of its second.
    if (callback) callback(true);
    return;
  }
  std::array<char, 32> now;
  // Queued: a busy database keeps it for later rather than losing it, so
  // the same report is not queued again every frame.
  store_->QueueProgress(achievementId, progress, Now(now));
  if (unlocks) unlocked_.emplace(achievementId);
  if (callback) callback(true);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int32_t steps,
                                             const Callback& callback) {
  const bool ok = !achievementId.empty();
  if (ok) store_->QueueSteps(achievementId, steps);
  if (callback) callback(ok);
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId, const Callback& callback) {
  onScoreReported.Invoke(leaderboardId, static_cast<long long>(score));
  std::array<char, 32> now;
  const bool ok = !leaderboardId.empty();
  if (ok) store_->QueueScore(leaderboardId, score, Now(now));
  if (leaderboardId.empty()) engine::LogError("Game services: score reported without a leaderboard id");
  if (callback) callback(ok);
}

engine::SceneObject& LocalGameServices::BuildScreen(const std::string& name, const std::string& title,
                                                    const std::string& closeName, int rows,
                                                    std::vector<engine::Text*>& out) {
  engine::SceneObject& screen = overlay::AddCover(*canvas_, name, engine::Vec4(0.08f, 0.1f, 0.16f, 0.97f));
  engine::SceneObject& head = overlay::AddBox(screen, name + "Title", engine::Vec2(0.5f, 0.92f), engine::Vec2(0.0f),
                                              engine::Vec2(1000.0f, 140.0f), engine::Vec4(0.0f));
  overlay::AddLabel(head, name + "TitleLabel", title, 72.0f);
  for (int i = 0; i < rows; ++i) {
    engine::SceneObject& row =
        overlay::AddBox(screen, name + "Row" + std::to_string(i), engine::Vec2(0.5f, 0.82f),
                        engine::Vec2(0.0f, -kRowHeight * static_cast<float>(i)), engine::Vec2(1000.0f, kRowHeight),
                        engine::Vec4(1.0f, 1.0f, 1.0f, i % 2 ? 0.04f : 0.08f));
    out.push_back(&overlay::AddLabel(row, name + "RowLabel" + std::to_string(i), "", 44.0f,
                                     engine::TextAlignment::MiddleLeft));
  }
  engine::Button& close = overlay::AddButton(screen, closeName, "Close", engine::Vec2(0.5f, 0.06f), engine::Vec2(0.0f),
                                             engine::Vec2(400.0f, 130.0f));
  close.onClick.Add(engine::Delegate<>::From<&LocalGameServices::CloseScreens>(this));
  screen.SetActive(false);
  return screen;
}

void LocalGameServices::BuildScreens() {
  if (canvas_) return;
  canvas_ = &overlay::CreateCanvas(Object().GetScene(), "GameServicesCanvas");
  leaderboardScreen_ = &BuildScreen("LeaderboardScreen", "Best players", "CloseLeaderboardButton", kTopCount,
                                    leaderboardRows_);
  leaderboardTitle_ = leaderboardScreen_->FindChild("LeaderboardScreenTitleLabel")->GetComponent<engine::Text>();
  achievementsScreen_ = &BuildScreen("AchievementsScreen", "Achievements", "CloseAchievementsButton", 0,
                                     achievementRows_);
}

void LocalGameServices::ShowLeaderboardUI() {
  BuildScreens();
  // The screen shows every report handed over so far.
  store_->Flush();
  const std::string board = leaderboards.empty() ? store_->LatestBoard() : leaderboards.front().id;
  leaderboardTitle_->text = leaderboards.empty() || leaderboards.front().title.empty() ? std::string("Best players")
                                                                                       : leaderboards.front().title;
  const auto scores = store_->TopScores(board, kTopCount);
  for (size_t i = 0; i < leaderboardRows_.size(); ++i) {
    engine::Text& row = *leaderboardRows_[i];
    if (i < scores.size()) {
      row.text = fmt::format("{:>2}.  {:>6}    {}", i + 1, scores[i].score, scores[i].reportedAt);
    } else {
      row.text = i == 0 ? "No scores yet" : "";
    }
  }
  achievementsScreen_->SetActive(false);
  overlay::BringToFront(*canvas_);
  leaderboardScreen_->SetActive(true);
}

void LocalGameServices::ShowAchievementsUI() {
  BuildScreens();
  store_->Flush();
  std::vector<GameServicesStore::Achievement> stored = store_->Achievements();
  std::vector<std::pair<std::string, std::string>> lines;  // title, state
  auto stateOf = [&](const std::string& id) -> std::string {
    for (const auto& a : stored)
      if (a.id == id) return a.Unlocked() ? "unlocked " + a.unlockedAt : "locked";
    return "locked";
  };
  for (const Entry& e : achievements) lines.emplace_back(e.title.empty() ? e.id : e.title, stateOf(e.id));
  for (const auto& a : stored) {
    bool listed = false;
    for (const Entry& e : achievements) listed = listed || e.id == a.id;
    if (!listed) lines.emplace_back(a.id, stateOf(a.id));
  }
  // Rows are made as the list grows and reused after.
  for (size_t i = achievementRows_.size(); i < lines.size(); ++i) {
    engine::SceneObject& row =
        overlay::AddBox(*achievementsScreen_, "AchievementsScreenRow" + std::to_string(i), engine::Vec2(0.5f, 0.82f),
                        engine::Vec2(0.0f, -kRowHeight * static_cast<float>(i)), engine::Vec2(1000.0f, kRowHeight),
                        engine::Vec4(1.0f, 1.0f, 1.0f, i % 2 ? 0.04f : 0.08f));
    achievementRows_.push_back(&overlay::AddLabel(row, "AchievementsScreenRowLabel" + std::to_string(i), "", 44.0f,
                                                  engine::TextAlignment::MiddleLeft));
  }
  for (size_t i = 0; i < achievementRows_.size(); ++i) {
    engine::Text& row = *achievementRows_[i];
    row.Object().Parent()->SetActive(i < lines.size());
    row.text = i < lines.size() ? lines[i].first + ":  " + lines[i].second : std::string();
  }
  leaderboardScreen_->SetActive(false);
  overlay::BringToFront(*canvas_);
  achievementsScreen_->SetActive(true);
}

void LocalGameServices::CloseScreens() {
  if (leaderboardScreen_) leaderboardScreen_->SetActive(false);
  if (achievementsScreen_) achievementsScreen_->SetActive(false);
}

bool LocalGameServices::IsLeaderboardOpen() const { return leaderboardScreen_ && leaderboardScreen_->ActiveSelf(); }
bool LocalGameServices::IsAchievementsOpen() const { return achievementsScreen_ && achievementsScreen_->ActiveSelf(); }

}  // namespace sdk
