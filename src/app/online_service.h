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
#include <string>

#include "app/online_files.h"
#include "app/online_transport.h"
#include "app/replay_recorder.h"
#include "content/game_scene.h"
#include "engine/runtime.h"

namespace contrail::app {

/// Tickets kept ready ahead of Play.
inline constexpr size_t kTicketsAhead = 3;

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
  size_t RunsQueued() const { return outbox_.Runs().size(); }
  /// The run id the server gave the last run posted (empty before one).
  const std::string& LastRun() const { return lastRun_; }
  /// The last posted run's place on today's board, for the game-over popup:
  /// "Checking your run…" until the server has verified it, then
  /// "#1,234 today · top 12%"; empty before a run is posted, or once it is
  /// rejected or the check gives up.
  const std::string& WorldRank() const { return worldRank_; }

 private:
  struct Ticket {
    std::string id;
    uint64_t seed = 0;
    std::chrono::steady_clock::time_point fetched;
  };
  enum class Call : uint8_t { None, Player, Ticket, Run, RunStatus, Rank };

  void OnGameBegan(int32_t n, uint64_t seed);
  void OnGameEnded();
  void QueueFinishedGame();
  void SendDue();
  void Handle(const OnlineAnswer& answer);
  void Failed(const OnlineAnswer& answer);
  void Tell(const char* message);
  void Arm();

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
};

/// "#1,234 today · top 12%": a rank and the board's percentile (the share
/// of players below).
std::string WorldRankText(int64_t rank, double percentile);

/// The services' address for a run: `--server` when given, else the scene
/// data's.
std::string OnlineAddress(const std::string& commandLine, bool given, const std::string& sceneData);

}  // namespace contrail::app
