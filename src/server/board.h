// SPDX-License-Identifier: MIT
#pragma once
/// The board best_players: one entry per player and period (the player's best
/// accepted, visible run), a higher score first, equal scores by the earlier
/// verification. Days start at 00:00 UTC, weeks on Monday at 00:00 UTC.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contrail::server {

class Connection;

enum class Period { All = 0, Day = 1, Week = 2 };
/// "all", "day" or "week".
bool ParsePeriod(const std::string& text, Period& out);
const char* PeriodName(Period p);
/// The start of the period holding `nowMs` (0 for all time).
std::int64_t PeriodStart(Period p, std::int64_t nowMs);

struct BoardEntry {
  std::int64_t rank = 0;
  std::string player;
  std::string name;
  std::int64_t score = 0;
  std::string run;
  std::int64_t verified = 0;
};

struct BoardPage {
  Period period = Period::All;
  std::int64_t starts = 0;
  std::int64_t total = 0;
  std::vector<BoardEntry> entries;
};
BoardPage ReadBoard(Connection& c, Period period, std::int64_t offset, std::int64_t limit,
                    std::int64_t nowMs);

struct BoardStanding {
  BoardPage board;
  std::optional<std::int64_t> rank;
  std::optional<double> percentile;
};
/// The player's rank and the entries up to `around` above and below; no
/// rank when the player has no entry in the period.
BoardStanding ReadStanding(Connection& c, const std::string& player, Period period, std::int64_t around,
                           std::int64_t nowMs);

/// Puts a newly accepted run on every period's board where it is the
/// player's best. Inside the transaction that accepts the run.
void RecordAccepted(Connection& c, const std::string& player, const std::string& run, std::int64_t score,
                    std::int64_t verifiedMs);
/// Makes the player's entries anew from their runs (after hiding or
/// showing a player or one of their runs).
void RebuildPlayerEntries(Connection& c, const std::string& player);

}  // namespace contrail::server
