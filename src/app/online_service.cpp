// SPDX-License-Identifier: MIT
#include "app/online_service.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "game/game_mode.h"
#include "ui/popup_controller.h"

namespace contrail::app {

namespace {

using GameBegan = engine::Delegate<int32_t, uint64_t>;
using GameEnded = engine::Delegate<>;
using PopupShown = engine::Delegate<bool, PopupTitle>;
using Clock = std::chrono::steady_clock;

constexpr const char* kSwitchKey = "OnlineScores";
/// A ticket lasts a day on the server; one fetched nearly that long ago is
/// not used for a new game.
constexpr auto kTicketUsable = std::chrono::hours(23);
/// The longest pause between tries, and the longest Retry-After obeyed.
constexpr int kMaxBackoffSeconds = 300;
constexpr int kMaxRetryAfterSeconds = 3600;

// What the player reads.
// What the player reads: keys of the string tables.
constexpr const char* kOfflineText = "online.offline";
constexpr const char* kRefusedText = "online.refused";
constexpr const char* kOutboxFullText = "online.outbox_full";
constexpr const char* kCheckingText = "online.checking";
/// A verification is asked after every second, for half a minute at most.
constexpr auto kCheckEvery = std::chrono::seconds(1);
constexpr int kChecks = 30;

bool ParseSeed(const nlohmann::json& v, uint64_t& seed) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.empty() || s.size() > 20) return false;
  uint64_t x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (x > (UINT64_MAX - d) / 10) return false;
    x = x * 10 + d;
  }
  seed = x;
  return true;
}

}  // namespace

std::string WorldRankText(int64_t rank, double percentile, const char* period) {
  const engine::Strings& strings = engine::Runtime::Get().GetStrings();
  std::string digits, text;
  strings.AppendNumber(digits, rank);
  const int top = std::clamp(static_cast<int>(std::lround(100.0 - percentile)), 1, 100);
  strings.Format(text, period, {{"rank", digits}, {"top", std::to_string(top)}});
  return text;
}

std::string OnlineAddress(const std::string& commandLine, bool given, const std::string& sceneData) {
  return given ? commandLine : sceneData;
}

OnlineService::OnlineService(engine::Runtime& runtime, content::GameScene& scene, ReplayRecorder& recorder,
                             std::string server, const std::string& dataDir,
                             std::unique_ptr<OnlineTransport> transport)
    : runtime_(runtime),
      scene_(scene),
      recorder_(recorder),
      server_(std::move(server)),
      folder_((std::filesystem::path(dataDir) / "online").string()),
      transport_(std::move(transport)),
      outbox_((std::filesystem::path(folder_) / "outbox").string()) {
  hasPlayer_ = LoadPlayer(folder_, server_, player_);
  name_.name = player_.name;
  answer_.body.reserve(1024);
  if (scene_.gameMode) {
    scene_.gameMode->onGameBegan.Add(GameBegan::From<&OnlineService::OnGameBegan>(this));
    scene_.gameMode->onGameEnded.Add(GameEnded::From<&OnlineService::OnGameEnded>(this));
  }
  if (scene_.popupController)
    scene_.popupController->popupShown.Add(PopupShown::From<&OnlineService::OnPopup>(this));
}

OnlineService::~OnlineService() {
  if (scene_.gameMode) {
    if (armed_) scene_.gameMode->ClearNextGameSeed();
    scene_.gameMode->onGameBegan.Remove(GameBegan::From<&OnlineService::OnGameBegan>(this));
    scene_.gameMode->onGameEnded.Remove(GameEnded::From<&OnlineService::OnGameEnded>(this));
  }
  if (scene_.popupController)
    scene_.popupController->popupShown.Remove(PopupShown::From<&OnlineService::OnPopup>(this));
  // What is in flight is dropped: a post not answered stays in the outbox
  // and goes again next time (the server refuses a second copy as used).
  transport_.reset();
}

bool OnlineService::Enabled() const { return runtime_.GetPreferences().GetInt(kSwitchKey, 0) == 1; }

void OnlineService::SetEnabled(bool on) {
  if (on == Enabled()) return;
  runtime_.GetPreferences().SetInt(kSwitchKey, on ? 1 : 0);
  Changed();
  if (!on && armed_ && scene_.gameMode) {
    scene_.gameMode->ClearNextGameSeed();
    armed_ = false;
  }
}

void OnlineService::OnGameBegan(int32_t, uint64_t seed) {
  playing_.clear();
  finalAtPopup_ = false;
  if (lastGameLocal_) {
    lastGameLocal_ = false;
    Changed();
  }
  if (armed_ && seed == armedSeed_ && !tickets_.empty() && tickets_.front().seed == seed) {
    playing_ = std::move(tickets_.front().id);
    tickets_.pop_front();
  }
  armed_ = false;
}

void OnlineService::OnPopup(bool opened, PopupTitle title) {
  // The popup without a continue offer ends the game as it stands.
  if (opened && (title == PopupTitle::Restart || title == PopupTitle::GameOver)) {
    lastGameLocal_ = playing_.empty() && Enabled();
    if (title == PopupTitle::Restart && !playing_.empty()) finalAtPopup_ = true;
    Changed();
  }
}

void OnlineService::OnGameEnded() {
  finalAtPopup_ = false;
  if (playing_.empty()) return;
  ended_ = std::move(playing_);
  playing_.clear();
  endedSeed_ = scene_.gameMode ? scene_.gameMode->CurrentGameSeed() : 0;
  // A game ended between frames is finished already (the recorder hears of
  // the end first); one ended in a tick is finished at the tick's end.
  finishedBefore_ = recorder_.Recording() ? recorder_.Finished() : recorder_.Finished() - 1;
}

void OnlineService::QueueFinishedGame() {
  std::string ticket;
  std::vector<uint8_t> soFar;
  if (finalAtPopup_) {
    // Lost with no way on: the game as recorded up to now is the whole game.
    finalAtPopup_ = false;
    ticket = std::move(playing_);
    playing_.clear();
    endedSeed_ = scene_.gameMode ? scene_.gameMode->CurrentGameSeed() : 0;
    soFar = recorder_.SoFar();
  } else {
    // The recorder finishes the replay at the end of the tick the game ended in.
    if (ended_.empty() || recorder_.Finished() == finishedBefore_) return;
    ticket = std::move(ended_);
    ended_.clear();
  }
  ParsedReplay parsed;
  std::string error;
  const std::vector<uint8_t>& bytes = soFar.empty() ? recorder_.Last() : soFar;
  if (!ParseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), parsed,
                   error) ||
      parsed.Header().seed != endedSeed_) {
    engine::LogError("Online: the game's replay could not be kept for posting" +
                     (error.empty() ? std::string() : ": " + error));
    return;
  }
  if (!outbox_.Add(server_, ticket, bytes, error)) {
    engine::LogError("Online: the run stays local: " + error);
    Tell(kOutboxFullText);
    return;
  }
  // What an earlier game's check said is not this game's.
  checking_.clear();
  worldRank_ = engine::TextOf(kCheckingText);
  Changed();
}

void OnlineService::Arm() {
  while (!tickets_.empty() && Clock::now() - tickets_.front().fetched > kTicketUsable) tickets_.pop_front();
  if (armed_ || tickets_.empty() || !scene_.gameMode) return;
  scene_.gameMode->SetNextGameSeed(tickets_.front().seed);
  armedSeed_ = tickets_.front().seed;
  armed_ = true;
}

void OnlineService::AtFrameBoundary() {
  if (finalAtPopup_ || !ended_.empty()) QueueFinishedGame();
  while (transport_->Poll(answer_)) {
    ++answersTaken_;
    Handle(answer_);
  }
  // With the switch off only the erasure the player asked for goes out.
  if (Enabled()) {
    Arm();
  } else if (asks_.empty()) {
    return;
  }
  SendDue();
}

void OnlineService::WaitIdle(double seconds) {
  const auto end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    AtFrameBoundary();
    const bool checkDue = !checking_.empty() && Enabled();
    const bool askDue = !asks_.empty() && (Enabled() || asks_.front().call == Call::Erase);
    if (inFlight_ == Call::None && !checkDue && !askDue) return;
    const double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left <= 0) return;
    if (inFlight_ != Call::None) {
      transport_->WaitForAnswer(left);
    } else {
      // The check is asked when due and the backoff allows; a wait that ends
      // before then ends now.
      const double untilCheck =
          std::chrono::duration<double>(std::max(nextCheck_, notBefore_) - Clock::now()).count();
      if (refusedToken_ || (!askDue && untilCheck > left)) return;
      if (askDue) continue;
      std::this_thread::sleep_for(std::chrono::duration<double>(std::max(untilCheck, 0.0)));
    }
  }
}

void OnlineService::SendDue() {
  if (inFlight_ != Call::None) return;
  // The player's own asks wait for no backoff: they are answered in words.
  if (!asks_.empty() && SendAsk()) return;
  if (!Enabled() || refusedToken_ || Clock::now() < notBefore_) return;
  OnlineRequest r;
  if (!hasPlayer_) {
    r.method = OnlineRequest::Method::Post;
    r.path = "/v1/players";
    r.body = "{}";
    inFlight_ = Call::Player;
  } else {
    const OutboxRun* run = nullptr;
    for (const OutboxRun& candidate : outbox_.Runs())
      if (candidate.server == server_) {
        run = &candidate;
        break;
      }
    if (run) {
      r.method = OnlineRequest::Method::Post;
      r.path = "/v1/runs?ticket=" + run->ticket;
      r.contentType = kReplayType;
      if (!outbox_.ReadReplay(*run, r.body)) {
        engine::LogError("Online: " + run->file + " cannot be read; set aside");
        outbox_.SetAside(run->file);
        return;
      }
      postingFile_ = run->file;
      inFlight_ = Call::Run;
    } else if (!checking_.empty() && Clock::now() >= nextCheck_) {
      r.path = "/v1/runs/" + checking_;
      inFlight_ = Call::RunStatus;
    } else if (tickets_.size() < kTicketsAhead) {
      r.method = OnlineRequest::Method::Post;
      r.path = "/v1/tickets";
      r.body = "{}";
      inFlight_ = Call::Ticket;
    } else {
      return;
    }
    r.token = player_.token;
  }
  r.id = inFlightId_ = nextId_++;
  if (transport_->Send(std::move(r)))
    ++requestsSent_;
  else
    inFlight_ = Call::None;
}

void OnlineService::Handle(const OnlineAnswer& answer) {
  if (answer.id != inFlightId_ || inFlight_ == Call::None) return;
  const Call call = inFlight_;
  inFlight_ = Call::None;
  Changed();
  const nlohmann::json body =
      answer.status != 0 ? nlohmann::json::parse(answer.body, nullptr, false) : nlohmann::json();
  std::string code = body.is_object() && body.contains("error") && body["error"].is_string()
                         ? body["error"].get<std::string>()
                         : std::string();
  // The server's word goes into the log: a code of the contract's shape only.
  if (code.size() > 40 ||
      !std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
    code.clear();
  if (call >= Call::Name) {
    if (HandleAsk(call, answer, body, code)) return;
  } else if (call == Call::Run) {
    const std::string file = std::move(postingFile_);
    postingFile_.clear();
    // Taken (an answer that does not say so is no answer: the run goes
    // again, and a server that has it says ticket_used), or taken before a
    // kill kept the game from knowing: done.
    const bool taken =
        answer.status == 202 && body.is_object() && body.contains("run") && body["run"].is_string();
    if (taken || (answer.status == 409 && code == "ticket_used")) {
      if (taken && IsServerId(body["run"].get<std::string>())) {
        lastRun_ = body["run"].get<std::string>();
        checking_ = lastRun_;
        checksLeft_ = kChecks;
        nextCheck_ = Clock::now() + kCheckEvery;
        worldRank_ = engine::TextOf(kCheckingText);
      }
      outbox_.Remove(file);
      failures_ = 0;
      told_ = false;
      return;
    }
    if (answer.status == 202) {
      Failed(answer);
      return;
    }
    if (answer.status == 400 || answer.status == 403 || answer.status == 404 || answer.status == 409 ||
        answer.status == 410 || answer.status == 413 || answer.status == 422) {
      // Refused for good: trying again would be refused again, and would hold
      // up the runs behind it. The file is kept aside, not lost.
      engine::LogError("Online: the server refused a run (" + std::to_string(answer.status) + " " + code +
                       "); kept in online/refused");
      outbox_.SetAside(file);
      Tell(kRefusedText);
      return;
    }
  } else if (call == Call::RunStatus && answer.status == 200 && body.is_object()) {
    const std::string status = body.value("status", "");
    if (status == "accepted") {
      // The server's own count of the run, not the replay's claim.
      if (body.contains("score") && body["score"].is_number_integer() &&
          body["score"].get<int64_t>() > player_.bestVerified) {
        player_.bestVerified = body["score"].get<int64_t>();
        std::string error;
        if (!SavePlayer(folder_, server_, player_, error))
          engine::LogError("Online: the player could not be kept: " + error);
      }
      OnlineRequest r;
      r.path = "/v1/boards/best_players/me?period=day&around=0";
      r.token = player_.token;
      r.id = inFlightId_ = nextId_++;
      inFlight_ = transport_->Send(std::move(r)) ? Call::Rank : Call::None;
      if (inFlight_ == Call::Rank) ++requestsSent_;
      checking_.clear();
    } else if (status == "pending" && --checksLeft_ > 0) {
      nextCheck_ = Clock::now() + kCheckEvery;
    } else {
      checking_.clear();
      worldRank_.clear();
    }
    return;
  } else if (call == Call::Rank) {
    if (answer.status == 200 && body.is_object() && body.contains("rank") &&
        body["rank"].is_number_integer() && body.contains("percentile") && body["percentile"].is_number()) {
      worldRank_ = WorldRankText(body["rank"].get<int64_t>(), body["percentile"].get<double>());
      engine::LogInfo("Online: the run is verified: " + worldRank_);
      // A popup that can show it does; otherwise the player hears of it once.
      const bool popupShows =
          scene_.popupController && (scene_.popupController->IsOpen(PopupTitle::Restart) ||
                                     scene_.popupController->IsOpen(PopupTitle::GameOver));
      if (!popupShows)
        GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast, worldRank_);
    } else {
      worldRank_.clear();
    }
    return;
  } else if (call == Call::Player && answer.status == 201 && body.is_object()) {
    OnlinePlayer p;
    if (body.contains("player") && body["player"].is_string() && body.contains("token") &&
        body["token"].is_string()) {
      p.player = body["player"].get<std::string>();
      p.token = body["token"].get<std::string>();
      if (body.contains("name") && body["name"].is_string()) p.name = body["name"].get<std::string>();
    }
    std::string error;
    if (IsServerId(p.player) && !p.token.empty() && p.token.size() <= 512) {
      if (!SavePlayer(folder_, server_, p, error)) {
        engine::LogError("Online: the player could not be kept: " + error);
      } else {
        player_ = std::move(p);
        hasPlayer_ = true;
        name_.name = player_.name;
        failures_ = 0;
        told_ = false;
        return;
      }
    }
  } else if (call == Call::Ticket && answer.status == 201 && body.is_object()) {
    Ticket t;
    if (body.contains("ticket") && body["ticket"].is_string() && body.contains("seed") &&
        ParseSeed(body["seed"], t.seed)) {
      t.id = body["ticket"].get<std::string>();
      if (IsServerId(t.id)) {
        t.fetched = Clock::now();
        tickets_.push_back(std::move(t));
        failures_ = 0;
        told_ = false;
        return;
      }
    }
  }
  if (call == Call::RunStatus && --checksLeft_ <= 0) {
    checking_.clear();
    worldRank_.clear();
  }
  if (answer.status == 401) {
    // The token is no longer the server's: nothing more is sent this run,
    // and what waits stays queued.
    engine::LogError("Online: the server no longer knows this player; online scores pause");
    refusedToken_ = true;
    Tell(kRefusedText);
    return;
  }
  Failed(answer);
}

void OnlineService::Failed(const OnlineAnswer& answer) {
  ++failures_;
  int wait = std::min(kMaxBackoffSeconds, 1 << std::min(failures_, 9));
  if ((answer.status == 429 || answer.status == 503) && answer.retryAfter > 0)
    wait = std::min(kMaxRetryAfterSeconds, std::max(wait, answer.retryAfter));
  notBefore_ = Clock::now() + std::chrono::seconds(wait);
  engine::LogInfo(
      "Online: " + (answer.status == 0 ? answer.failure : "answer " + std::to_string(answer.status)) +
      "; trying again in " + std::to_string(wait) + " s");
  Tell(kOfflineText);
}

void OnlineService::Tell(const char* key) {
  if (told_) return;
  told_ = true;
  GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast,
                                                                 engine::TextOf(key));
}

}  // namespace contrail::app
