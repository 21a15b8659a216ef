// SPDX-License-Identifier: MIT
// The world leaderboard's screen: the tabs Today, This week, All time and My
// runs, a page of the board with paging, the player's own place with the two
// above and below, and Watch on every run, world or local.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/online_screens.h"
#include "content/ui_style.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"
#include "sdk/local_game_services.h"
#include "sdk/overlay.h"
#include "ui/popup_controller.h"

namespace contrail::app {

namespace style = content::style;
using engine::Vec2;

namespace {

// Indexed by tab number, as are the texts below. Tabs 0 to 2 are also cast to BoardPeriod, so
// their order must match that enum; tab 3 is this device's own runs and has no period.
constexpr const char* kTabNames[] = {"BoardTodayTab", "BoardWeekTab", "BoardAllTab", "BoardMyRunsTab"};
constexpr const char* kTabTexts[] = {"board.today", "board.week", "board.all_time", "board.my_runs"};
/// How a rank on each board reads: "#12 this week" (the string tables' keys).
constexpr const char* kPeriodTexts[] = {"online.rank", "online.rank_week", "online.rank_all_time"};
// The distance from one row to the next. MakeRow takes 8 off for the row itself, so a row here is
// 88 high with a gap of 8 below it.
constexpr float kRowHeight = 96.0f;
constexpr float kAroundHeight = 84.0f;
/// A row's name, and a line of words in a row of its own.
constexpr float kNameWidth = 400.0f;
// Names start 160 from the left edge, so a line ends at 880, inside the 900 wide row. It covers
// the time and Watch columns, which must be empty or hidden then.
constexpr float kLineWidth = 720.0f;

// Assigns only when the text differs, so redrawing an unchanged board leaves its labels untouched.
// A null label is ignored.
void Put(engine::Text* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

/// The local best replays, longest first: `best-MS-SEED.replay`.
std::vector<std::pair<long long, std::string>> BestReplays(const std::string& dataDir) {
  std::vector<std::pair<long long, std::string>> out;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(dataDir) / "replays";
  // A missing or unreadable folder sets the error code, which ends the loop and leaves the list as
  // it is, empty if nothing was read.
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    long long ms = 0;
    unsigned long long seed = 0;
    const std::string name = it->path().filename().string();
    char tail[16] = {};
    // All three fields must match, and the tail must be exactly "replay". "best-83456-7.replay"
    // gives 83456 ms and seed 7, while "best-83456-7.replay.tmp" leaves the tail "replay.tmp" and
    // is skipped.
    if (std::sscanf(name.c_str(), "best-%lld-%llu.%15s", &ms, &seed, tail) == 3 &&
        std::string(tail) == "replay")
      out.emplace_back(ms, it->path().string());
  }
  // DrawLocalRuns relies on this order: the first match it finds for a given second is then the
  // longest.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return out;
}

}  // namespace

// Builds one hidden row with empty labels, to be filled by ShowRow or DrawLocalRuns. The caller
// must append the row to rows_ straight away and in order, because its Watch button is tied to the
// position it is about to take.
OnlineScreens::Row OnlineScreens::MakeRow(content::UiBuilder& b, engine::SceneObject& window,
                                          const std::string& name, float y, float height) {
  Row row;
  row.object = &b.Node(name, window, style::kTop, Vec2(0.0f, y), Vec2(900.0f, height - 8.0f));
  b.Fill(*row.object, sdk::overlay::Shape("rounded"), engine::Vec4(0.169f, 0.165f, 0.2f, 0.05f), false);
  // Widgets are placed by their anchor's point: the left or right edge here.
  row.rank = &b.Label(*row.object, "Rank", "", Vec2(0.0f, 0.5f), Vec2(10.0f, 0.0f), Vec2(120.0f, height),
                      40.0f, style::kInkSoft);
  row.rank->alignment = engine::TextAlignment::MiddleRight;
  row.name = &b.Label(*row.object, "Name", "", Vec2(0.0f, 0.5f), Vec2(160.0f, 0.0f), Vec2(kNameWidth, height),
                      42.0f);
  row.name->alignment = engine::TextAlignment::MiddleLeft;
  row.time =
      &b.Label(*row.object, "Time", "", Vec2(1.0f, 0.5f), Vec2(-220.0f, 0.0f), Vec2(130.0f, height), 42.0f);
  row.time->alignment = engine::TextAlignment::MiddleRight;
  // The button keeps the index and not a reference to the row: the row is still a local here, and
  // rows_ may move its elements as it grows.
  const int index = static_cast<int>(rows_.size());
  row.watch = &b.TextButton(*row.object, name + "Watch", "game_over.watch", content::ButtonLook::Quiet,
                            Vec2(1.0f, 0.5f), Vec2(-20.0f, 0.0f), Vec2(180.0f, height - 20.0f),
                            engine::Delegate<>::FromCallable([this, index] { Watch(index); }));
  row.object->SetActive(false);
  return row;
}

// Creates the popup's widgets once, and the draw methods then only change their text, colour and
// visibility. The board rows must be made before the place rows, since the drawing code finds the
// latter at kBoardRows and up.
void OnlineScreens::BuildBoard(content::UiBuilder& b, engine::SceneObject& canvas) {
  engine::SceneObject* window = nullptr;
  engine::SceneObject& panel =
      b.Popup(canvas, "WorldBoardPopup", "services.best_players", Vec2(1000.0f, 1800.0f), window);
  for (int i = 0; i < 4; ++i) {
    // The four tabs are centred at -345, -115, 115 and 345. At 220 wide, that leaves 10 between
    // neighbours.
    engine::Button& tab =
        b.TextButton(*window, kTabNames[i], kTabTexts[i], content::ButtonLook::Quiet, style::kTop,
                     Vec2(-345.0f + 230.0f * static_cast<float>(i), -200.0f), Vec2(220.0f, 100.0f),
                     engine::Delegate<>::FromCallable([this, i] { ShowTab(i); }));
    tabs_[i] = &tab;
    tabLabels_[i] = tab.Object().GetComponentInChildren<engine::Text>();
  }
  boardStatus_ = &b.Label(*window, "BoardStatus", "", style::kTop, Vec2(0.0f, -290.0f), Vec2(900.0f, 70.0f),
                          40.0f, style::kInkSoft);
  for (int i = 0; i < kBoardRows; ++i)
    rows_.push_back(MakeRow(b, *window, "BoardRow" + std::to_string(i),
                            -370.0f - kRowHeight * static_cast<float>(i), kRowHeight));
  // One row pitch past the last board row, and 20 more. The paging buttons, the caption and the
  // place rows all hang from this value, so they move down together when kBoardRows or kRowHeight
  // grows.
  const float pageY = -370.0f - kRowHeight * kBoardRows - 20.0f;
  previous_ = &b.TextButton(*window, "BoardPreviousButton", "licences.previous", content::ButtonLook::Quiet,
                            style::kTop, Vec2(-300.0f, pageY), Vec2(260.0f, 100.0f),
                            engine::Delegate<>::FromCallable([this] { PreviousPage(); }));
  pageLabel_ = &b.Label(*window, "BoardPage", "", style::kTop, Vec2(0.0f, pageY), Vec2(300.0f, 100.0f), 38.0f,
                        style::kInkSoft);
  next_ = &b.TextButton(*window, "BoardNextButton", "licences.next", content::ButtonLook::Quiet, style::kTop,
                        Vec2(300.0f, pageY), Vec2(260.0f, 100.0f),
                        engine::Delegate<>::FromCallable([this] { NextPage(); }));
  aroundCaption_ = &b.Label(*window, "BoardYourPlace", "", style::kTop, Vec2(0.0f, pageY - 100.0f),
                            Vec2(900.0f, 70.0f), 40.0f, style::kInkSoft);
  for (int i = 0; i < kAroundRows; ++i)
    rows_.push_back(MakeRow(b, *window, "BoardPlaceRow" + std::to_string(i),
                            pageY - 170.0f - kAroundHeight * static_cast<float>(i), kAroundHeight));
  b.CloseButton(*window, "CloseBoardButton", engine::Delegate<>::FromCallable([this] { CloseBoard(); }));
  AddPopup(PopupTitle::WorldBoard, panel);
}

// Swaps the local leaderboard for the world one at the moment it opens. Closing events, other
// screens and a session without online scores pass through unchanged, so the local screen stays in
// use there.
void OnlineScreens::OnServicesScreen(const char* name, bool opened) {
  // With online scores on, the leaderboard is the world's, with the local
  // one under My runs.
  if (!opened || std::string(name) != "leaderboard" || !online_.Enabled() || !scene_.gameServices) return;
  // The local screen is closed first, so the two leaderboards are not left open on top of each
  // other.
  scene_.gameServices->CloseScreens();
  scene_.popupController->Open(PopupTitle::WorldBoard);
  ShowTab(tab_ == 3 ? 3 : tab_);
}

// Selects a tab and, for the three world boards, asks for the first page again even if that tab
// was already selected. My runs needs no request, as DrawLocalRuns reads this device's data when
// it draws.
void OnlineScreens::ShowTab(int tab) {
  tab_ = std::clamp(tab, 0, 3);
  if (tab_ < 3) online_.FetchBoard(static_cast<BoardPeriod>(tab_), 0);
  drawn_ = UINT32_MAX;
}

// Pages from the period and offset of the board now held, not from the tab number. An offset
// smaller than one page goes to 0 instead of below it.
void OnlineScreens::PreviousPage() {
  const BoardView& board = online_.Board();
  if (tab_ < 3 && board.offset > 0)
    online_.FetchBoard(board.period, std::max(0, board.offset - kBoardPageSize));
}

// The comparison is strict: when this page ends exactly at the total there is no next one, so an
// empty page is not requested. DrawBoard shows the button under the same condition.
void OnlineScreens::NextPage() {
  const BoardView& board = online_.Board();
  if (tab_ < 3 && board.offset + kBoardPageSize < board.total)
    online_.FetchBoard(board.period, board.offset + kBoardPageSize);
}

void OnlineScreens::CloseBoard() { scene_.popupController->Close(PopupTitle::WorldBoard); }

// Starts whatever the row was last drawn with. A world run is handed to the online service by its
// id; a local one is read from disk and given to the application. A row with neither does nothing.
void OnlineScreens::Watch(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const Row& row = rows_[static_cast<size_t>(index)];
  if (!row.run.empty()) {
    online_.WatchRun(row.run);
    return;
  }
  if (row.localFile.empty()) return;
  std::ifstream in(row.localFile, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A file that has gone or cannot be read since the row was drawn yields no bytes, and the press
  // is then ignored.
  if (!bytes.empty()) runtime_.GetApplication().AskToWatch(std::move(bytes));
}

// Fills a row from an entry, or hides it when given null. The entry is only read during the call,
// so a pointer to a local or into the board's lists will do.
void OnlineScreens::ShowRow(Row& row, const BoardEntry* entry) {
  row.object->SetActive(entry != nullptr);
  // Both sources are cleared before anything else, so a reused row cannot start the run it showed
  // earlier.
  row.run.clear();
  row.localFile.clear();
  if (!entry) return;
  // DrawLocalRuns widens the place rows for its lines of words, so the width is set back whenever
  // a row shows an entry again.
  row.name->Object().GetComponent<engine::RectTransform>()->sizeDelta.x = kNameWidth;
  Put(row.rank, "#" + std::to_string(entry->rank));
  Put(row.name, entry->name);
  Put(row.time, sdk::SecondsText(entry->score));
  const engine::Vec4 ink = entry->mine ? style::kAccent : style::kInk;
  row.name->color = row.time->color = ink;
  row.run = entry->run;
  // Only world runs count here. DrawLocalRuns decides the button's visibility again after this
  // call, once it has looked for a replay file.
  row.watch->Object().SetActive(!row.run.empty());
}

// Redraws the whole popup from the selected tab and the board the online service holds. Does
// nothing before BuildBoard has made the widgets. My runs uses the same widgets, so each path must
// set or hide all that the other may have left.
void OnlineScreens::DrawBoard() {
  if (!boardStatus_) return;
  for (int i = 0; i < 4; ++i) tabLabels_[i]->color = i == tab_ ? style::kAccent : style::kInk;
  if (tab_ == 3) {
    DrawLocalRuns();
    return;
  }
  const BoardView& board = online_.Board();
  using State = BoardView::State;
  const bool shown = board.state == State::Shown;
  const engine::Strings& strings = runtime_.GetStrings();
  std::string players;
  if (shown && board.total > 0) strings.FormatCount(players, "board.players", board.total);
  // The order matters: loading and failure come first, then a board not yet shown stays blank, and
  // only a shown board may say that it is empty or give its player count.
  Put(boardStatus_, board.state == State::Loading  ? engine::TextOf("board.loading")
                    : board.state == State::Failed ? engine::TextOf("online.offline")
                    : !shown                       ? std::string()
                    : board.total == 0             ? engine::TextOf("board.empty")
                                                   : players);
  for (int i = 0; i < kBoardRows; ++i) {
    const size_t at = static_cast<size_t>(i);
    // Rows past the end of the page get null and hide, as do all of them while no board is shown,
    // so an old page does not linger during loading.
    ShowRow(rows_[at], shown && at < board.entries.size() ? &board.entries[at] : nullptr);
  }
  // Division rounded up: with pages of 20, 41 players would need 3 and 40 would need 2. A single
  // page gets no label.
  const int pages = static_cast<int>((board.total + kBoardPageSize - 1) / kBoardPageSize);
  Put(pageLabel_, shown && pages > 1
                      ? std::to_string(board.offset / kBoardPageSize + 1) + " / " + std::to_string(pages)
                      : std::string());
  previous_->Object().SetActive(shown && board.offset > 0);
  next_->Object().SetActive(shown && board.offset + kBoardPageSize < board.total);
  std::string place;
  if (shown && board.rank > 0)
    strings.Format(place, "board.your_place",
                   {{"rank", WorldRankText(board.rank, board.percentile,
                                           kPeriodTexts[static_cast<int>(board.period)])}});
  // Until the place is answered the caption stays empty rather than say the
  // player has no run.
  Put(aroundCaption_, !shown || !board.placeKnown ? std::string()
                      : board.rank > 0            ? place
                                                  : engine::TextOf("board.no_place"));
  // The place rows follow the board rows in rows_, hence the added kBoardRows. Those without a
  // neighbour to show are hidden.
  for (int i = 0; i < kAroundRows; ++i) {
    const size_t at = static_cast<size_t>(i);
    ShowRow(rows_[kBoardRows + at], shown && at < board.around.size() ? &board.around[at] : nullptr);
  }
}

// Fills the same rows as the world boards from the local scores and the replay folder, then uses
// the place rows for up to four lines on how this device's runs stand online.
void OnlineScreens::DrawLocalRuns() {
  // The times of this device, best first, each with Watch when its replay is kept.
  std::vector<sdk::GameServicesStore::Score> scores;
  // Without game services the list stays empty and the tab says that this device has no times.
  if (scene_.gameServices) scores = scene_.gameServices->TopScores(kBoardRows);
  std::vector<std::pair<long long, std::string>> replays =
      BestReplays(runtime_.GetApplication().PersistentDataPath());
  const engine::Strings& strings = runtime_.GetStrings();
  Put(boardStatus_, engine::TextOf(scores.empty() ? "board.device_empty" : "board.device"));
  for (int i = 0; i < kBoardRows; ++i) {
    Row& row = rows_[static_cast<size_t>(i)];
    const bool shown = static_cast<size_t>(i) < scores.size();
    // The run id is left unset, so Watch on these rows can only go to the local file.
    BoardEntry entry;
    if (shown) {
      entry.rank = i + 1;
      entry.score = scores[static_cast<size_t>(i)].score;
      entry.name = sdk::LocalTimeText(scores[static_cast<size_t>(i)].reportedAt);
    }
    ShowRow(row, shown ? &entry : nullptr);
    if (!shown) continue;
    // The replay of this time: the longest kept one of the same whole seconds.
    auto it = std::find_if(replays.begin(), replays.end(),
                           [&](const auto& r) { return r.first / 1000 == entry.score; });
    // A replay is taken out of the list once used, so equal times get different files. With
    // replays of 83900 and 83200 ms and two scores of 83, the first row gets the 83900 one and the
    // second the 83200 one.
    if (it != replays.end()) {
      row.localFile = it->second;
      replays.erase(it);
    }
    row.watch->Object().SetActive(!row.localFile.empty());
  }
  // The local list is one page, so the paging widgets a world tab may have left visible are
  // emptied and hidden.
  Put(pageLabel_, "");
  previous_->Object().SetActive(false);
  next_->Object().SetActive(false);
  // How the runs of this device stand online, in words.
  std::vector<std::string> lines;
  std::string line;
  // Lines are added in order of importance to the drawing below: it has kAroundRows rows, and
  // lines beyond that number are not shown.
  if (online_.LastGameLocal()) lines.push_back(engine::TextOf("board.last_game_offline"));
  if (!online_.WorldRank().empty()) {
    strings.Format(line, "board.last_run", {{"rank", online_.WorldRank()}});
    lines.push_back(line);
  }
  if (online_.RunsQueued() > 0) {
    strings.FormatCount(line, "board.runs_waiting", static_cast<int64_t>(online_.RunsQueued()));
    lines.push_back(line);
  }
  if (const size_t refused = online_.RunsRefused(); refused > 0) {
    strings.FormatCount(line, "board.runs_refused", static_cast<int64_t>(refused));
    lines.push_back(line);
  }
  Put(aroundCaption_, lines.empty() ? std::string() : engine::TextOf("board.online"));
  // These rows hold words and not entries, so they bypass ShowRow and must themselves clear the
  // run, the file, the rank and the time that a world tab may have put there.
  for (int i = 0; i < kAroundRows; ++i) {
    Row& row = rows_[static_cast<size_t>(kBoardRows + i)];
    const bool shown = static_cast<size_t>(i) < lines.size();
    row.object->SetActive(shown);
    row.run.clear();
    row.localFile.clear();
    if (!shown) continue;
    Put(row.rank, "");
    // A line of words takes the whole row.
    row.name->Object().GetComponent<engine::RectTransform>()->sizeDelta.x = kLineWidth;
    Put(row.name, lines[static_cast<size_t>(i)]);
    Put(row.time, "");
    row.name->color = style::kInk;
    row.watch->Object().SetActive(false);
  }
}

}  // namespace contrail::app
