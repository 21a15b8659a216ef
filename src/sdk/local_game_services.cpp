// SPDX-License-Identifier: MIT
#include "sdk/local_game_services.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "sdk/overlay.h"
#include "sdk/platform.h"

namespace sdk {

namespace {
// Answers sign-in, achievement and score calls on the device itself, with a GameServicesStore for
// the records and two popup screens to show them. Sign-in needs Initialize, then Activate, then
// Authenticate, after which OnFrame counts down the delay and answers the waiting callbacks.
// Reports go into the store's queue, and the screens flush that queue before they read. The set
// unlocked_ mirrors the unlocks already stored, so a repeated report ends early. Screens are built
// at first use, their row parts are found again by object name, and ShowOnly switches between them
// and announces it.
constexpr float kRowHeight = 110.0f;
// Under a row's name, its rule: two lines of its text.
constexpr float kRuleHeight = 80.0f;
}  // namespace

LocalGameServices::LocalGameServices() : store_(std::make_unique<GameServicesStore>()) {}

// The copy gets a store of its own and leaves the sign-in flags, waiting callbacks, listeners,
// confirmedAchievements and screen pointers at their defaults. It has to be initialised, activated
// and signed in for itself, and builds its own canvas.
LocalGameServices::LocalGameServices(const LocalGameServices& other)
    : engine::Behaviour(other),
      GameServices(other),
      achievements(other.achievements),
      leaderboards(other.leaderboards),
      signInDelay(other.signInDelay),
      store_(std::make_unique<GameServicesStore>()) {}

// Passed as the GameServices base because, with two base classes, that address can differ from the
// address of the whole object.
LocalGameServices::~LocalGameServices() { Platform::Forget(static_cast<GameServices*>(this)); }

// The view points into the caller's buffer, so it is good only while that buffer lives. The text
// takes 23 characters and a closing null, which fits in 32; strftime returns the length without
// the null.
std::string_view LocalGameServices::Now(std::array<char, 32>& text) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  const size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S UTC", &utc);
  return std::string_view(text.data(), n);
}

// The set of unlocks is rebuilt from what the opened store holds, so an achievement unlocked in an
// earlier run is not announced again.
void LocalGameServices::OpenStore(const std::string& path) {
  // The reports of play are written off the frame.
  if (!path.empty()) store_->SetWriter(&engine::Runtime::Get().GetDiskWriter());
  store_->Open(path);
  // Cleared before the release: the set's entries live in unlockedMemory_, and releasing first
  // would leave the set pointing at memory already given back. The release makes the whole room
  // usable again, since a monotonic resource reclaims nothing when single entries go.
  unlocked_.clear();
  unlockedMemory_.release();
  for (const auto& a : store_->Achievements())
    if (a.Unlocked()) unlocked_.emplace(a.id);
}

void LocalGameServices::Initialize(const ClientConfiguration&) { initialized_ = true; }

// Until this succeeds, Authenticate answers false, so Initialize has to come first.
void LocalGameServices::Activate() {
  if (!initialized_) {
    engine::LogError("Game services: activated before initialisation");
    return;
  }
  activated_ = true;
}

// Gives one of three answers: false at once when not activated, true at once when already signed
// in, and otherwise true later, from OnFrame.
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
  // Only an idle (negative) countdown is started, so a second request during the wait shares the
  // first one's time and does not restart it.
  if (signInLeft_ < 0.0f) signInLeft_ = signInDelay;
}

void LocalGameServices::OnFrame() {
  if (signInLeft_ < 0.0f) return;
  signInLeft_ -= engine::Runtime::Get().GetTime().deltaTime;
  if (signInLeft_ > 0.0f) return;
  signInLeft_ = -1.0f;
  // Set before the callbacks run, so that one which calls Authenticate again is answered at once.
  authenticated_ = true;
  // The waiting callbacks are swapped into a local list, so nothing a callback does to
  // signInCallbacks_ can disturb the loop, and none is called twice.
  std::vector<Callback> callbacks;
  callbacks.swap(signInCallbacks_);
  for (const Callback& c : callbacks)
    if (c) c(true);
}

// Listeners hear repeated and refused reports too, as they are invoked before the checks. A
// callback's true means the report was accepted, not that it has reached the disk.
void LocalGameServices::ReportProgress(const std::string& achievementId, double progress,
                                       const Callback& callback) {
  onAchievementReported.Invoke(achievementId, progress);
  if (achievementId.empty()) {
    engine::LogError("Game services: progress reported without an achievement id");
    if (callback) callback(false);
    return;
  }
  // A report of 99.9 is queued as progress and stays out of unlocked_; 100 or more unlocks.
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
  if (unlocks) {
    // Recorded before the listeners are told, so that a listener which reports the same
    // achievement again ends at the early return above and does not unlock it twice.
    unlocked_.emplace(achievementId);
    // The check spares the search for a title when nobody listens.
    if (!onAchievementUnlocked.Empty()) onAchievementUnlocked.Invoke(TitleOf(achievementId));
  }
  if (callback) callback(true);
}

// Only queues the steps: it raises no event and leaves unlocked_ as it is. An empty id queues
// nothing and answers false.
void LocalGameServices::IncrementAchievement(const std::string& achievementId, int32_t steps,
                                             const Callback& callback) {
  const bool ok = !achievementId.empty();
  if (ok) store_->QueueSteps(achievementId, steps);
  if (callback) callback(ok);
}

// The event goes out even for an empty board id, which is then logged, kept out of the queue and
// answered with false.
void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                    const Callback& callback) {
  onScoreReported.Invoke(leaderboardId, static_cast<long long>(score));
  std::array<char, 32> now;
  const bool ok = !leaderboardId.empty();
  if (ok) store_->QueueScore(leaderboardId, score, Now(now));
  if (leaderboardId.empty()) engine::LogError("Game services: score reported without a leaderboard id");
  if (callback) callback(ok);
}

// Reads the stored text into UTC fields, turns those into a time_t and that into local fields,
// which the string table then arranges. Each failure on the way returns the input unchanged.
std::string LocalTimeText(std::string_view stored) {
  std::tm utc{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const std::string text(stored);
  char zone[8] = {};
  // All seven parts must be read, so a text without its zone stops at six and is returned as it
  // is. %7s leaves room for the null in zone's 8 characters, and a second of 60 is let through
  // because a leap second has that number.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d %7s", &year, &month, &day, &hour, &minute, &second,
                  zone) != 7 ||
      std::string_view(zone) != "UTC" || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 60)
    return text;
  // A tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4.
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  // timegm takes the fields as UTC; mktime would take them as local time and shift the result. It
  // reports failure as -1.
  const std::time_t t = timegm(&utc);
  std::tm local{};
  if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local)) return text;
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  std::array<char, 12> monthKey{};
  // Pads to two digits, so 5 gives '0' and '5'. The array has no closing null, which is why the
  // views below state their length.
  const auto two = [](int n) {
    return std::array<char, 2>{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  };
  const auto dd = two(local.tm_mday), hh = two(local.tm_hour), mm = two(local.tm_min);
  // The keys run from month.1 to month.12, at most 8 characters and a null. The returned length
  // bounds the view made of the key.
  const int m = std::snprintf(monthKey.data(), monthKey.size(), "month.%d", local.tm_mon + 1);
  const std::string yyyy = std::to_string(local.tm_year + 1900);
  std::string out;
  strings.Format(out, "services.date_time",
                 {{"day", std::string_view(dd.data(), 2)},
                  {"month", strings.Get(std::string_view(monthKey.data(), static_cast<size_t>(m)))},
                  {"year", std::string_view(yyyy)},
                  {"hour", std::string_view(hh.data(), 2)},
                  {"minute", std::string_view(mm.data(), 2)}});
  return out;
}

std::string SecondsText(long long seconds) {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  std::string digits, out;
  strings.AppendNumber(digits, seconds);
  strings.Format(out, "unit.seconds", {{"seconds", digits}});
  return out;
}

// Needs canvas_ to be set. AddPopupWindow returns the inner window, but the screen is its parent,
// the cover: hiding that one object hides backdrop, window and rows together.
engine::SceneObject& LocalGameServices::BuildScreen(const std::string& name, const std::string& title,
                                                    const std::string& closeName, int rows,
                                                    std::vector<engine::Text*>& out) {
  engine::SceneObject& window = overlay::AddPopupWindow(*canvas_, name, title, engine::Vec2(960.0f, 1560.0f));
  engine::SceneObject& screen = *window.Parent();
  for (int i = 0; i < rows; ++i) AddRow(window, name, i, out);
  engine::Button& close = overlay::AddButton(window, closeName, "common.close", engine::Vec2(0.5f, 0.0f),
                                             engine::Vec2(0.0f, 60.0f), engine::Vec2(440.0f, 140.0f));
  close.onClick.Add(engine::Delegate<>::From<&LocalGameServices::CloseScreens>(this));
  // Starts hidden, so that ShowOnly finds it closed and announces its first opening.
  screen.SetActive(false);
  return screen;
}

// The object names made here are relied on elsewhere: RowPart and ShowAchievementsUI find a part
// by screen name, "Row", part and index. The main label must stay two levels below the row, since
// callers climb two parents to reach it. Each call appends one label, so passing the size of `out`
// as the index keeps label i on row i.
void LocalGameServices::AddRow(engine::SceneObject& window, const std::string& name, int i,
                               std::vector<engine::Text*>& out, bool withRule) {
  // Rows under the title, every other one on a faint stripe: a rank or a
  // mark at the left, the main text, and a time at the right.
  const std::string n = std::to_string(i);
  // A row with a rule gives it a band of its own across the row, under the
  // name and the time, with room for two lines: a language's rule may run
  // twice as long as the English.
  const float height = withRule ? kRowHeight + kRuleHeight : kRowHeight;
  // A row with a rule is 190 high and its upper 110 hold the name, so that band's centre lies 95 -
  // 55 = 40 above the row's middle, half the rule's height.
  const float top = withRule ? kRuleHeight * 0.5f : 0.0f;  // the name and time's band, from the row's middle
  // Rows step by the full height but are drawn 10 shorter, which leaves a gap: without rules, row
  // 3 is placed at -200 - 330 = -530 and is 100 high.
  engine::SceneObject& row = overlay::AddBox(window, name + "Row" + n, engine::Vec2(0.5f, 1.0f),
                                             engine::Vec2(0.0f, -200.0f - height * static_cast<float>(i)),
                                             engine::Vec2(860.0f, height - 10.0f),
                                             engine::Vec4(0.169f, 0.165f, 0.2f, i % 2 ? 0.0f : 0.05f));
  row.GetComponent<engine::Image>()->sprite = overlay::Shape("rounded");
  engine::SceneObject& lead =
      overlay::AddBox(row, name + "RowLead" + n, engine::Vec2(0.0f, 0.5f), engine::Vec2(20.0f, top),
                      engine::Vec2(90.0f, kRowHeight), engine::Vec4(0.0f));
  overlay::AddLabel(lead, name + "RowRank" + n, "", 44.0f, engine::TextAlignment::MiddleRight).color =
      overlay::kInkSoft;
  // An earned achievement's mark: a green dot.
  engine::SceneObject& mark =
      overlay::AddBox(lead, name + "RowMark" + n, engine::Vec2(1.0f, 0.5f), engine::Vec2(-6.0f, 0.0f),
                      engine::Vec2(34.0f, 34.0f), engine::Vec4(0.247f, 0.639f, 0.302f, 1.0f));
  mark.GetComponent<engine::Image>()->sprite = overlay::Shape("circle");
  // Stays hidden on the leaderboard; ShowAchievementsUI turns it on for unlocked rows.
  mark.SetActive(false);
  engine::SceneObject& main =
      overlay::AddBox(row, name + "RowMain" + n, engine::Vec2(0.0f, 0.5f), engine::Vec2(140.0f, top),
                      engine::Vec2(440.0f, kRowHeight), engine::Vec4(0.0f));
  engine::Text& label = overlay::AddLabel(main, name + "RowLabel" + n, "", withRule ? 46.0f : 50.0f,
                                          engine::TextAlignment::MiddleLeft);
  label.color = overlay::kInk;
  if (withRule) {
    // The box is named RowRuleBox to leave the name RowRule to the label inside it, which is the
    // one RowPart looks for.
    engine::SceneObject& rule = overlay::AddBox(row, name + "RowRuleBox" + n, engine::Vec2(0.0f, 0.5f),
                                                engine::Vec2(140.0f, -kRowHeight * 0.5f + 10.0f),
                                                engine::Vec2(696.0f, kRuleHeight), engine::Vec4(0.0f));
    overlay::AddLabel(rule, name + "RowRule" + n, "", 32.0f, engine::TextAlignment::UpperLeft).color =
        overlay::kInkSoft;
  }
  engine::SceneObject& side =
      overlay::AddBox(row, name + "RowSide" + n, engine::Vec2(1.0f, 0.5f), engine::Vec2(-24.0f, top),
                      engine::Vec2(330.0f, kRowHeight), engine::Vec4(0.0f));
  overlay::AddLabel(side, name + "RowTime" + n, "", 38.0f, engine::TextAlignment::MiddleRight).color =
      overlay::kInkSoft;
  out.push_back(&label);
}

// Climbs from the label to its row and builds the part's name from the row's:
// "AchievementsScreenRow12" with "Time" gives "AchievementsScreenRowTime12". The part must be a
// label AddRow made for that row, as the result is used directly; "Rule" exists only in rows built
// with a rule.
engine::Text& LocalGameServices::RowPart(const engine::Text& label, const char* part) {
  const engine::SceneObject& row = *label.Object().Parent()->Parent();
  const std::string& rowName = row.Name();
  const size_t at = rowName.rfind("Row");
  const std::string name = rowName.substr(0, at) + "Row" + part + rowName.substr(at + 3);
  return *row.FindChild(name)->GetComponent<engine::Text>();
}

const std::string& LocalGameServices::RowTimeOf(const engine::Text& label) {
  return RowPart(label, "Time").text;
}

const std::string& LocalGameServices::RowRuleOf(const engine::Text& label) {
  return RowPart(label, "Rule").text;
}

// Returns a reference into the list or, without a titled entry, to the argument itself, so it must
// not be kept longer than either. The title comes as listed, with no string table lookup.
const std::string& LocalGameServices::TitleOf(const std::string& achievementId) const {
  for (const Entry& e : achievements)
    if (e.id == achievementId && !e.title.empty()) return e.title;
  return achievementId;
}

void LocalGameServices::BuildScreens() {
  // A set canvas_ marks both screens as built, so each show can call this.
  if (canvas_) return;
  canvas_ = &overlay::CreateCanvas(Object().GetScene(), "GameServicesCanvas");
  leaderboardScreen_ = &BuildScreen("LeaderboardScreen", "services.best_players", "CloseLeaderboardButton",
                                    kTopCount, leaderboardRows_);
  leaderboardTitle_ =
      leaderboardScreen_->FindChild("LeaderboardScreenTitleLabel")->GetComponent<engine::Text>();
  // Begins with no rows, because their number depends on the achievements found at each showing.
  achievementsScreen_ = &BuildScreen("AchievementsScreen", "services.achievements", "CloseAchievementsButton",
                                     0, achievementRows_);
}

std::string LocalGameServices::Board() const {
  return leaderboards.empty() ? store_->LatestBoard() : leaderboards.front().id;
}

std::vector<GameServicesStore::Score> LocalGameServices::TopScores(int count) const {
  return store_->TopScores(Board(), count);
}

void LocalGameServices::ShowLeaderboardUI() {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  BuildScreens();
  // The screen shows every report handed over so far.
  store_->Flush();
  // Asked after the flush: with no listed board this is the board of the latest score, which may
  // have been waiting in the queue.
  const std::string board = Board();
  engine::SetTextKey(*leaderboardTitle_, leaderboards.empty() || leaderboards.front().title.empty()
                                             ? std::string("services.best_players")
                                             : leaderboards.front().title);
  const auto scores = store_->TopScores(board, kTopCount);
  // Each row is rewritten at every showing, so nothing from an earlier one remains. With 3 scores
  // rows 0 to 2 are active; with none, row 0 stays to carry the "no scores" text, without rank or
  // time.
  for (size_t i = 0; i < leaderboardRows_.size(); ++i) {
    engine::Text& row = *leaderboardRows_[i];
    const bool shown = i < scores.size();
    row.text =
        shown ? SecondsText(scores[i].score) : std::string(i == 0 ? strings.Get("services.no_scores") : "");
    row.color = shown && i == 0 ? overlay::kAccent : overlay::kInk;
    if (shown)
      strings.Format(RowPart(row, "Rank").text, "format.rank", {{"rank", std::to_string(i + 1)}});
    else
      RowPart(row, "Rank").text.clear();
    RowPart(row, "Time").text = shown ? LocalTimeText(scores[i].reportedAt) : "";
    row.Object().Parent()->Parent()->SetActive(shown || i == 0);
  }
  overlay::BringToFront(*canvas_);
  ShowOnly(leaderboardScreen_);
}

namespace {

/// An achievement's rule in the language spoken now.
std::string RuleText(const LocalGameServices::Entry& e) {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  std::string text;
  // A count of 0 is a real count and goes through the plural forms; a negative one means the rule
  // has none.
  if (e.ruleCount >= 0)
    strings.FormatCount(text, e.rule, e.ruleCount);
  else
    text.assign(strings.Get(e.rule));
  return text;
}

}  // namespace

// Gathers the lines first and fits the rows to them afterwards, so the row loop needs nothing more
// from the store.
void LocalGameServices::ShowAchievementsUI() {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  BuildScreens();
  store_->Flush();
  struct Line {
    std::string title;
    bool unlocked = false;
    std::string at;
    std::string rule{};
    bool confirmed = false;
  };
  std::vector<Line> lines;
  // A null `a` means the store has no record; that and an achievement only partly done both give a
  // locked line without a time.
  auto lineOf = [this](const std::string& title, const GameServicesStore::Achievement* a,
                       const std::string& rule) {
    if (!a || !a->Unlocked()) return Line{title, false, {}, rule, false};
    const bool confirmed = std::find(confirmedAchievements.begin(), confirmedAchievements.end(), a->id) !=
                           confirmedAchievements.end();
    return Line{title, true, LocalTimeText(a->unlockedAt), rule, confirmed};
  };
  // The listed ones each by its key; the others, as far as the screen has
  // rows for them, from one bounded read: a database of any size costs the
  // same.
  std::unordered_set<std::string_view> listed;
  for (const Entry& e : achievements) {
    // The set holds views of the ids inside `achievements`, which must not change while this
    // method runs.
    listed.insert(e.id);
    const std::optional<GameServicesStore::Achievement> a = store_->FindAchievement(e.id);
    lines.push_back(
        lineOf(e.title.empty() ? e.id : std::string(strings.Get(e.title)), a ? &*a : nullptr, RuleText(e)));
  }
  // With 12 listed achievements this leaves 50 - 12 = 38 rows. Taking the smaller number first
  // keeps the result from going below 0.
  const int room =
      kMaxAchievementRows - static_cast<int>(std::min<size_t>(lines.size(), kMaxAchievementRows));
  if (room > 0) {
    // Asks for as many extra records as there are listed ids, since those may come back too and
    // are skipped: for 38 free rows and 12 listed, 50 records still yield 38 others if that many
    // exist.
    const std::vector<GameServicesStore::Achievement> stored =
        store_->Achievements(room + static_cast<int>(listed.size()));
    for (const auto& a : stored) {
      if (static_cast<int>(lines.size()) >= kMaxAchievementRows) break;
      if (!listed.contains(a.id)) lines.push_back(lineOf(a.id, &a, {}));
    }
  }
  // Rows are made as the list grows and reused after.
  engine::SceneObject& window = *achievementsScreen_->FindChild("AchievementsScreenWindow");
  // Starts at the rows already made, so index and label position stay in step; rows beyond the
  // list are hidden below, not removed.
  for (size_t i = achievementRows_.size(); i < lines.size(); ++i)
    AddRow(window, "AchievementsScreen", static_cast<int>(i), achievementRows_, true);
  for (size_t i = 0; i < achievementRows_.size(); ++i) {
    engine::Text& row = *achievementRows_[i];
    const bool shown = i < lines.size();
    row.Object().Parent()->Parent()->SetActive(shown);
    row.text = shown ? lines[i].title : std::string();
    row.color = shown && lines[i].unlocked ? overlay::kInk : overlay::kInkSoft;
    // The mark is fetched by its full name because it has only an image, while RowPart returns a
    // text.
    row.Object()
        .Parent()
        ->Parent()
        ->FindChild("AchievementsScreenRowMark" + std::to_string(i))
        ->SetActive(shown && lines[i].unlocked);
    std::string& time = RowPart(row, "Time").text;
    if (!shown)
      time.clear();
    else if (!lines[i].unlocked)
      time.assign(strings.Get("services.locked"));
    else if (lines[i].confirmed)
      strings.Format(time, "services.confirmed", {{"time", lines[i].at}});
    else
      time = lines[i].at;
    RowPart(row, "Rule").text = shown ? lines[i].rule : std::string();
  }
  overlay::BringToFront(*canvas_);
  ShowOnly(achievementsScreen_);
}

void LocalGameServices::CloseScreens() { ShowOnly(nullptr); }

// Closes before it opens, so listeners hear ("leaderboard", false) before ("achievements", true)
// when the player changes screens. A screen already in the wanted state is passed over without an
// event, and null closes whatever is open. Screens not built yet are null and skipped.
void LocalGameServices::ShowOnly(engine::SceneObject* screen) {
  const std::pair<engine::SceneObject*, const char*> screens[] = {{leaderboardScreen_, "leaderboard"},
                                                                  {achievementsScreen_, "achievements"}};
  for (const auto& [obj, name] : screens) {
    if (!obj || obj == screen || !obj->ActiveSelf()) continue;
    obj->SetActive(false);
    onScreenShown.Invoke(name, false);
  }
  for (const auto& [obj, name] : screens) {
    if (!obj || obj != screen || obj->ActiveSelf()) continue;
    obj->SetActive(true);
    onScreenShown.Invoke(name, true);
  }
}

// Before the first showing the pointer is null, which counts as closed.
bool LocalGameServices::IsLeaderboardOpen() const {
  return leaderboardScreen_ && leaderboardScreen_->ActiveSelf();
}
bool LocalGameServices::IsAchievementsOpen() const {
  return achievementsScreen_ && achievementsScreen_->ActiveSelf();
}

}  // namespace sdk
