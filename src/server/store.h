// SPDX-License-Identifier: MIT
#pragma once
/// Players, tickets and runs in PostgreSQL: what each call of the contract
/// reads and writes. Refusals are thrown as ApiError with the contract's code.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/verifier.h"

namespace contrail::server {

class Connection;

/// SQL for a parameter holding milliseconds since 1970, as a timestamptz.
#define CONTRAIL_TS(n) "(timestamptz 'epoch' + ($" #n "::bigint * interval '1 millisecond'))"
/// SQL for a timestamptz column as milliseconds since 1970.
#define CONTRAIL_MS(col) "(floor(extract(epoch from " col ") * 1000))::bigint"

struct NewPlayer {
  std::string player;
  std::string token;
  std::string name;
};
NewPlayer CreatePlayer(Connection& c, std::int64_t nowMs);

/// The player a bearer token belongs to; throws 401 unauthorized otherwise.
std::string Authenticate(Connection& c, const std::string& token);

struct PlayerInfo {
  std::string player;
  std::string name;
  std::int64_t created = 0;
};
PlayerInfo GetPlayer(Connection& c, const std::string& player);
/// The name as stored (NFC); 400 bad_name, 409 name_taken.
std::string SetPlayerName(Connection& c, const std::string& player, const std::string& name);
/// Everything of the player, in one transaction.
void DeletePlayer(Connection& c, const std::string& player);

struct NewTicket {
  std::string ticket;
  std::uint64_t seed = 0;
  std::int64_t expires = 0;
};
constexpr std::int64_t kTicketLifeMs = 24LL * 3600 * 1000;
NewTicket CreateTicket(Connection& c, const std::string& player, std::int64_t nowMs);

struct Submission {
  std::string run;
  std::string status;
};
struct SubmitLimits {
  /// Runs waiting past this answer 503 busy, nothing accepted being dropped.
  std::int64_t queueLimit = 10000;
};
/// Checks the ticket (the player's own, unused, unexpired, its seed the
/// replay's), uses it up and queues the run, or records it refused at once
/// when it comes from another version or is too long.
Submission SubmitRun(Connection& c, const std::string& player, const std::string& ticket,
                     const std::string& replay, const ReplayHeader& header, const SubmitLimits& limits,
                     std::int64_t nowMs);

struct RunInfo {
  std::string run;
  std::string player;
  std::string name;
  std::string status;
  std::optional<std::string> reason;
  std::optional<std::int64_t> score;
  std::optional<std::int64_t> coins;
  std::string version;
  std::int64_t submitted = 0;
  std::optional<std::int64_t> verified;
};
/// 404 no_run for a run that does not exist or is hidden.
RunInfo GetRun(Connection& c, const std::string& run);
/// The replay of an accepted, visible run; 404 no_run otherwise.
std::string GetReplay(Connection& c, const std::string& run);

/// Runs waiting for verification.
std::int64_t PendingRuns(Connection& c);

// Operators' commands.
/// False when there is no such player or run.
bool SetPlayerHidden(Connection& c, const std::string& player, bool hidden);
bool SetRunHidden(Connection& c, const std::string& run, bool hidden);
struct Rejection {
  std::string run;
  std::string player;
  std::string reason;
  std::int64_t verified = 0;
};
std::vector<Rejection> RecentRejections(Connection& c, int limit);

}  // namespace contrail::server
