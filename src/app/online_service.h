// SPDX-License-Identifier: MIT
#pragma once
/// The game's online scores: off until the player turns "Online scores" on
/// (nothing is sent before), then a player made at first use, up to three
/// tickets fetched ahead, each game started while one is at hand played from
/// its seed, and that game's replay queued in the data folder and posted in
/// the background, retried with backoff until the server takes it. Games
/// played without a ticket stay local. Everything the network brings enters
/// the game at a frame boundary (AtFrameBoundary), and a bad server only
/// ever costs a toast, once.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online_files.h"
#include "app/online_transport.h"
#include "app/replay_recorder.h"
#include "content/game_scene.h"
#include "engine/runtime.h"
#include "ui/popup_title.h"

namespace contrail::app {

/// Tickets kept ready ahead of Play.
inline constexpr size_t kTicketsAhead = 3;
/// Entries on a page of the world board.
inline constexpr int kBoardPageSize = 8;

enum class BoardPeriod : uint8_t { Day, Week, All };

struct BoardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
  std::string run;
  /// The player's own entry.
  bool mine = false;
};

/// What the leaderboard screen shows of one period of the world board.
struct BoardView {
  enum class State : uint8_t { Empty, Loading, Shown, Failed };
  State state = State::Empty;
  BoardPeriod period = BoardPeriod::Day;
  int offset = 0;
  int64_t total = 0;
  std::vector<BoardEntry> entries;
  /// The player's own place, two above and two below; empty when the player
  /// has no accepted run in the period.
  std::vector<BoardEntry> around;
  /// Whether the player's place has been answered for this period (it comes
  /// in a call of its own, after or before the page).
  bool placeKnown = false;
  int64_t rank = 0;
  double percentile = 0;
};

/// The player's name as the settings show it, and how choosing one went.
struct NameState {
  std::string name;
  bool busy = false;
  /// Why the last name chosen was not taken, in words (empty: it was).
  std::string problem;
};

class OnlineService {
 public:
  /// `server` is the services' address (not empty); `dataDir` the data
  /// folder, whose `online/` holds the player and the outbox.
  OnlineService(engine::Runtime& runtime, content::GameScene& scene, ReplayRecorder& recorder,
                std::string server, const std::string& dataDir, std::unique_ptr<OnlineTransport> transport);
  ~OnlineService();
  OnlineService(const OnlineService&) = delete;
  OnlineService& operator=(const OnlineService&) = delete;

  /// The player's "Online scores" switch (kept in the preferences).
  bool Enabled() const;
  void SetEnabled(bool on);

  /// Takes the answers that came, acts on them and sends what is due.
  /// Called between frames; with nothing to do it allocates nothing.
  void AtFrameBoundary();
  /// Real time, game time standing still: until no request is in flight
  /// (answers taken at boundaries in between), for at most `seconds`.
  void WaitIdle(double seconds);

  size_t TicketsReady() const { return tickets_.size(); }
  /// Answers taken from the transport so far (each is acted on in the frame
  /// boundary it was taken at).
  uint64_t AnswersTaken() const { return answersTaken_; }
  /// Calls handed to the transport so far.
  uint64_t RequestsSent() const { return requestsSent_; }
  size_t RunsQueued() const { return outbox_.Runs().size(); }
  /// The run id the server gave the last run posted (empty before one).
  const std::string& LastRun() const { return lastRun_; }
  /// The last posted run's place on today's board, for the game-over popup:
  /// "Checking your run…" until the server has verified it, then
  /// "#1,234 today · top 12%"; empty before a run is posted, or once it is
  /// rejected or the check gives up.
  const std::string& WorldRank() const { return worldRank_; }
  /// The last game ended was played without a ticket while the switch was
  /// on: its time stays on this device.
  bool LastGameLocal() const { return lastGameLocal_; }
  /// Counts a change of anything the screens show (a new rank, a board, a
  /// name), so they redraw only then.
  uint32_t Version() const { return version_; }

  /// The player's name (asks the server for a new one; the answer comes in
  /// Name()). A name the server would refuse is refused here, in the same words.
  const NameState& Name() const { return name_; }
  void ChooseName(const std::string& name);
  /// Deletes everything of the player on the server, then here: the player,
  /// the queued and refused runs of this server, and the switch goes off.
  /// `ErasureProblem` says why it could not be done (empty: done or busy).
  void EraseOnlineData();
  bool Erasing() const { return erasing_; }
  const std::string& ErasureProblem() const { return erasureProblem_; }

  /// A page of the world board, and the player's own place in the period.
  void FetchBoard(BoardPeriod period, int offset);
  const BoardView& Board() const { return board_; }
  /// Downloads a run's replay and asks the front end to show it.
  void WatchRun(const std::string& run);
  /// Runs of this server the server refused for good (kept aside).
  size_t RunsRefused() const;
  /// The longest time of the player's runs the server has verified (0:
  /// none yet): the rank achievements up to it are confirmed.
  int64_t BestVerified() const { return player_.bestVerified; }

 private:
  struct Ticket {
    std::string id;
    uint64_t seed = 0;
    std::chrono::steady_clock::time_point fetched;
  };
  enum class Call : uint8_t { None, Player, Ticket, Run, RunStatus, Rank, Name, Erase, Board, Place, Replay };
  /// What the player asked for, sent before the background's posts.
  struct Ask {
    Call call = Call::None;
    std::string arg;
  };

  void OnGameBegan(int32_t n, uint64_t seed);
  void OnGameEnded();
  void OnPopup(bool opened, PopupTitle title);
  void QueueFinishedGame();
  void SendDue();
  void Handle(const OnlineAnswer& answer);
  void Failed(const OnlineAnswer& answer);
  /// Shows the toast of string table key `key`, once until a call succeeds.
  void Tell(const char* key);
  void Arm();
  bool SendAsk();
  /// Handles an answer to what the player asked; false when it is a failure
  /// for the backoff.
  bool HandleAsk(Call call, const OnlineAnswer& answer, const nlohmann::json& body, const std::string& code);
  void Erased();
  void Changed() { ++version_; }

  engine::Runtime& runtime_;
  content::GameScene& scene_;
  ReplayRecorder& recorder_;
  std::string server_;
  std::string folder_;
  std::unique_ptr<OnlineTransport> transport_;
  Outbox outbox_;
  OnlinePlayer player_;
  bool hasPlayer_ = false;
  std::deque<Ticket> tickets_;
  /// The ticket whose seed the next game takes (set in the game mode).
  bool armed_ = false;
  uint64_t armedSeed_ = 0;
  /// The ticket of the game being played, and of the game ended whose
  /// replay is awaited.
  std::string playing_;
  std::string ended_;
  uint64_t endedSeed_ = 0;
  uint64_t finishedBefore_ = 0;
  /// The game just lost cannot go on (no continue is offered): it is posted
  /// at the next frame boundary, while its popup shows, not after it.
  bool finalAtPopup_ = false;

  uint32_t nextId_ = 1;
  uint32_t inFlightId_ = 0;
  Call inFlight_ = Call::None;
  std::string postingFile_;
  OnlineAnswer answer_;
  /// No call before this (backoff after a failure, or the server's Retry-After).
  std::chrono::steady_clock::time_point notBefore_{};
  int failures_ = 0;
  /// The player was told the server cannot be reached; not again until it can.
  bool told_ = false;
  bool refusedToken_ = false;
  std::string lastRun_;
  /// The posted run whose verification is awaited, and when to ask next.
  std::string checking_;
  std::chrono::steady_clock::time_point nextCheck_{};
  int checksLeft_ = 0;
  std::string worldRank_;
  bool lastGameLocal_ = false;
  uint32_t version_ = 0;
  uint64_t answersTaken_ = 0;
  uint64_t requestsSent_ = 0;
  std::deque<Ask> asks_;
  NameState name_;
  bool erasing_ = false;
  std::string erasureProblem_;
  BoardView board_;
};

/// Why the server would refuse `name` as a player's name, as the string
/// table's key of the player's words; empty when it is one it takes (3-16 letters, digits, spaces, - and
/// _, no space first, last or twice in a row).
std::string NameProblem(const std::string& name);

/// "#1,234 today · top 12%": a rank and the board's percentile (the share
/// of players below), in the session's language; `period` is the string
/// table's key of the board's way of saying it ("online.rank": today).
std::string WorldRankText(int64_t rank, double percentile, const char* period = "online.rank");

/// The services' address for a run: `--server` when given, else the scene
/// data's.
std::string OnlineAddress(const std::string& commandLine, bool given, const std::string& sceneData);

}  // namespace contrail::app
