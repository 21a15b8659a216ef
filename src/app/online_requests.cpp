// SPDX-License-Identifier: MIT
// What the player asks of the online services from the screens: a name, the
// erasure of everything online, a page of the world board with the player's
// own place, and another player's run to watch. Each goes out ahead of the
// background's posts, and each answer is turned into what the screens say.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/online_service.h"
#include "app/replay_format.h"
#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "game/game_mode.h"

namespace contrail::app {

namespace {

// What the player reads: keys of the string tables.
constexpr const char* kNameRuleText = "online.name_rule";
constexpr const char* kNameSpaceText = "online.name_spaces";
constexpr const char* kNameTakenText = "online.name_taken";
constexpr const char* kNoServerText = "online.no_server";
constexpr const char* kNotErasedText = "online.not_erased";
constexpr const char* kCannotWatchText = "online.cannot_watch";
/// The longest name a board line shows.
constexpr size_t kShownNameBytes = 64;

const char* PeriodWord(BoardPeriod p) {
  switch (p) {
    case BoardPeriod::Day:
      return "day";
    case BoardPeriod::Week:
      return "week";
    case BoardPeriod::All:
      break;
  }
  return "all";
}

/// A board's entries as the screens list them; entries not of the
/// contract's shape are left out, and a run id that could alter a path is
/// not kept (that entry has no Watch).
std::vector<BoardEntry> Entries(const nlohmann::json& body, const std::string& me) {
  std::vector<BoardEntry> out;
  if (!body.contains("entries") || !body["entries"].is_array()) return out;
  for (const nlohmann::json& e : body["entries"]) {
    if (!e.is_object() || !e.contains("rank") || !e["rank"].is_number_integer() || !e.contains("score") ||
        !e["score"].is_number_integer())
      continue;
    BoardEntry entry;
    entry.rank = e["rank"].get<int64_t>();
    entry.score = e["score"].get<int64_t>();
    if (e.contains("name") && e["name"].is_string()) entry.name = e["name"].get<std::string>();
    if (entry.name.size() > kShownNameBytes) entry.name.resize(kShownNameBytes);
    if (e.contains("run") && e["run"].is_string() && IsServerId(e["run"].get<std::string>()))
      entry.run = e["run"].get<std::string>();
    entry.mine = !me.empty() && e.contains("player") && e["player"].is_string() && e["player"] == me;
    out.push_back(std::move(entry));
    if (out.size() >= 100) break;
  }
  return out;
}

}  // namespace

std::string NameProblem(const std::string& name) {
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Beyond ASCII, letters are the server's to judge; here a character is counted.
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) ++characters;
      continue;
    }
    ++characters;
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == ' ' || c == '-' || c == '_';
    if (!allowed) return kNameRuleText;
    if (c == ' ' && (i == 0 || i + 1 == name.size() || name[i + 1] == ' ')) return kNameSpaceText;
  }
  if (characters < 3 || characters > 16) return kNameRuleText;
  return {};
}

void OnlineService::ChooseName(const std::string& name) {
  name_.problem = engine::TextOf(NameProblem(name));
  Changed();
  if (!name_.problem.empty() || !Enabled()) return;
  std::erase_if(asks_, [](const Ask& a) { return a.call == Call::Name; });
  asks_.push_back({Call::Name, nlohmann::json{{"name", name}}.dump()});
  name_.busy = true;
}

void OnlineService::EraseOnlineData() {
  erasureProblem_.clear();
  Changed();
  if (!hasPlayer_) {
    // Nothing of the player is on the server: what is kept here goes.
    Erased();
    return;
  }
  asks_.clear();
  asks_.push_back({Call::Erase, {}});
  erasing_ = true;
}

void OnlineService::FetchBoard(BoardPeriod period, int offset) {
  if (!Enabled()) return;
  std::erase_if(asks_, [](const Ask& a) { return a.call == Call::Board || a.call == Call::Place; });
  board_.state = BoardView::State::Loading;
  // Another period's place must not stand beside this one's page.
  board_.placeKnown = false;
  board_.around.clear();
  board_.rank = 0;
  board_.period = period;
  board_.offset = std::max(0, offset);
  Changed();
  asks_.push_back({Call::Board, "/v1/boards/best_players?period=" + std::string(PeriodWord(period)) +
                                    "&offset=" + std::to_string(board_.offset) +
                                    "&limit=" + std::to_string(kBoardPageSize)});
  asks_.push_back(
      {Call::Place, "/v1/boards/best_players/me?period=" + std::string(PeriodWord(period)) + "&around=2"});
}

void OnlineService::WatchRun(const std::string& run) {
  if (!Enabled() || !IsServerId(run)) return;
  asks_.push_back({Call::Replay, "/v1/runs/" + run + "/replay"});
}

size_t OnlineService::RunsRefused() const { return RefusedRuns(folder_, server_); }

bool OnlineService::SendAsk() {
  while (!asks_.empty()) {
    Ask ask = std::move(asks_.front());
    asks_.pop_front();
    const bool needsPlayer = ask.call == Call::Name || ask.call == Call::Erase || ask.call == Call::Place;
    if (ask.call == Call::Erase && refusedToken_) {
      // The server no longer knows the token: nothing of it is left there.
      Erased();
      return true;
    }
    if (needsPlayer && !hasPlayer_) {
      if (ask.call == Call::Name && Enabled()) {
        // The player is made first; the name goes once it is.
        asks_.push_front(std::move(ask));
        return false;
      }
      continue;
    }
    if (!Enabled() && ask.call != Call::Erase) continue;
    OnlineRequest r;
    r.path = ask.arg;
    if (ask.call == Call::Name) {
      r.method = OnlineRequest::Method::Put;
      r.path = "/v1/players/me/name";
      r.body = std::move(ask.arg);
    } else if (ask.call == Call::Erase) {
      r.method = OnlineRequest::Method::Delete;
      r.path = "/v1/players/me";
    }
    if (needsPlayer) r.token = player_.token;
    r.id = inFlightId_ = nextId_++;
    if (!transport_->Send(std::move(r))) return false;
    ++requestsSent_;
    inFlight_ = ask.call;
    return true;
  }
  return false;
}

bool OnlineService::HandleAsk(Call call, const OnlineAnswer& answer, const nlohmann::json& body,
                              const std::string& code) {
  const bool object = body.is_object();
  switch (call) {
    case Call::Name:
      name_.busy = false;
      if (answer.status == 200 && object && body.contains("name") && body["name"].is_string()) {
        player_.name = body["name"].get<std::string>();
        name_.name = player_.name;
        name_.problem.clear();
        std::string error;
        if (!SavePlayer(folder_, server_, player_, error))
          engine::LogError("Online: the player could not be kept: " + error);
        return true;
      }
      name_.problem = engine::TextOf(code == "name_taken" ? kNameTakenText
                                     : code == "bad_name" ? kNameRuleText
                                                          : kNoServerText);
      return answer.status != 401;
    case Call::Erase:
      erasing_ = false;
      if (answer.status == 204 || answer.status == 401) {
        Erased();
        return true;
      }
      erasureProblem_ = engine::TextOf(kNotErasedText);
      return true;
    case Call::Board:
      if (answer.status == 200 && object && body.contains("total") && body["total"].is_number_integer()) {
        board_.total = body["total"].get<int64_t>();
        board_.entries = Entries(body, player_.player);
        board_.state = BoardView::State::Shown;
      } else {
        board_.state = BoardView::State::Failed;
        board_.entries.clear();
      }
      return true;
    case Call::Place:
      board_.around.clear();
      board_.rank = 0;
      board_.placeKnown = true;
      if (answer.status == 200 && object && body.contains("rank") && body["rank"].is_number_integer()) {
        board_.rank = body["rank"].get<int64_t>();
        board_.percentile = body.contains("percentile") && body["percentile"].is_number()
                                ? body["percentile"].get<double>()
                                : 0.0;
        board_.around = Entries(body, player_.player);
      }
      return answer.status != 401;
    case Call::Replay: {
      ParsedReplay parsed;
      std::string error;
      if (answer.status == 200 && ParseReplay(answer.body, parsed, error)) {
        runtime_.GetApplication().AskToWatch(std::vector<uint8_t>(answer.body.begin(), answer.body.end()));
      } else {
        engine::LogError("Online: a run's replay could not be watched" +
                         (error.empty() ? std::string() : ": " + error));
        GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast,
                                                                       engine::TextOf(kCannotWatchText));
      }
      return true;
    }
    default:
      return true;
  }
}

void OnlineService::Erased() {
  std::string error;
  if (!ForgetServer(folder_, server_, error)) {
    engine::LogError("Online: " + error);
    engine::Runtime::Get().GetStrings().Format(erasureProblem_, "online.erased_partly", {{"why", error}});
  }
  outbox_.Reload();
  player_ = OnlinePlayer{};
  hasPlayer_ = false;
  refusedToken_ = false;
  tickets_.clear();
  asks_.clear();
  checking_.clear();
  worldRank_.clear();
  lastRun_.clear();
  name_ = NameState{};
  board_ = BoardView{};
  erasing_ = false;
  if (armed_ && scene_.gameMode) scene_.gameMode->ClearNextGameSeed();
  armed_ = false;
  // A game under way keeps its seed but is posted nowhere.
  playing_.clear();
  ended_.clear();
  finalAtPopup_ = false;
  SetEnabled(false);
  Changed();
  engine::LogInfo("Online: the player's online data is deleted; online scores are off");
}

}  // namespace contrail::app
