// SPDX-License-Identifier: MIT
#pragma once
/// What the online service keeps in the data folder's `online/`: the
/// player's token (one file per server address, readable by the player
/// alone) and the outbox of replays waiting to be posted, one file each,
/// written whole or not at all, so a restart or a kill loses none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace contrail::app {

/// At most this many runs wait in the outbox, and this many bytes in all.
inline constexpr size_t kOutboxMaxRuns = 50;
inline constexpr size_t kOutboxMaxBytes = 1u << 20;

struct OnlinePlayer {
  std::string player;
  std::string token;
  std::string name;
  /// The longest survive time of the player's runs the server has verified.
  int64_t bestVerified = 0;
};

/// An id or ticket of the server as the game takes it: 1-256 of the
/// characters a URL leaves as they are ([A-Za-z0-9._~-]), so it goes into a
/// query or a file's line unchanged and can change neither.
bool IsServerId(const std::string& id);

/// The player of `server` kept in `dir` (false when none, or unreadable).
bool LoadPlayer(const std::string& dir, const std::string& server, OnlinePlayer& out);
/// Keeps the player, mode 0600, replacing the file whole. False with `error`.
bool SavePlayer(const std::string& dir, const std::string& server, const OnlinePlayer& player,
                std::string& error);

/// Takes away everything kept in `dir` for `server`: its player, its queued
/// runs and the runs it refused (other servers' are kept). False with
/// `error` naming a file that could not be removed.
bool ForgetServer(const std::string& dir, const std::string& server, std::string& error);
/// The runs of `server` kept aside in `dir`'s `refused/`.
size_t RefusedRuns(const std::string& dir, const std::string& server);

struct OutboxRun {
  std::string file;  // path of the run's file
  std::string server;
  std::string ticket;
  size_t bytes = 0;  // the replay's size
};

class Outbox {
 public:
  /// Reads the outbox in `dir` (made when missing); takes away what a kill
  /// left half-written.
  explicit Outbox(std::string dir);
  /// Oldest first.
  const std::vector<OutboxRun>& Runs() const { return runs_; }
  /// Adds a run; false with `error` when the outbox is full or the file
  /// cannot be written (nothing queued before is touched).
  bool Add(const std::string& server, const std::string& ticket, const std::vector<uint8_t>& replay,
           std::string& error);
  /// The replay's bytes of a queued run (false when it cannot be read).
  bool ReadReplay(const OutboxRun& run, std::string& bytes) const;
  /// Reads the folder again (after files were taken away).
  void Reload() {
    runs_.clear();
    Load();
  }
  /// The run is done with (posted, or the server already has it).
  void Remove(const std::string& file);
  /// The server refused the run for good: set aside in `refused/`, kept.
  void SetAside(const std::string& file);

 private:
  void Load();
  std::string dir_;
  std::vector<OutboxRun> runs_;
  uint64_t nextNumber_ = 1;
};

}  // namespace contrail::app
