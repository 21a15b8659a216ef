// SPDX-License-Identifier: MIT
#include "server/board.h"

#include "server/clock.h"
#include "server/db.h"
#include "server/store.h"

namespace contrail::server {

bool ParsePeriod(const std::string& text, Period& out) {
  if (text == "all")
    out = Period::All;
  else if (text == "day")
    out = Period::Day;
  else if (text == "week")
    out = Period::Week;
  else
    return false;
  return true;
}

const char* PeriodName(Period p) {
  switch (p) {
    case Period::Day:
      return "day";
    case Period::Week:
      return "week";
    case Period::All:
      break;
  }
  return "all";
}

std::int64_t PeriodStart(Period p, std::int64_t nowMs) {
  switch (p) {
    case Period::Day:
      return DayStart(nowMs);
    case Period::Week:
      return WeekStart(nowMs);
    case Period::All:
      break;
  }
  return 0;
}

namespace {

std::int64_t Total(Connection& c, int kind, std::int64_t starts) {
  return c
      .Exec(
          "SELECT coalesce(sum(n), 0)::bigint FROM board_counts WHERE kind = $1 AND starts = " CONTRAIL_TS(2),
          {kind, starts})
      .Int(0, 0);
}

}  // namespace

BoardPage ReadBoard(Connection& c, Period period, std::int64_t offset, std::int64_t limit,
                    std::int64_t nowMs) {
  BoardPage page;
  page.period = period;
  page.starts = PeriodStart(period, nowMs);
  const int kind = static_cast<int>(period);
  // The score at `offset`, how many entries rank above that score and the
  // board's total, from the counts (one row per score), so the page starts at
  // its own place in the index instead of walking every entry above it.
  const Result at = c.Exec(
      "SELECT score, upto - n, total FROM (SELECT score, n, sum(n) OVER (ORDER BY score DESC) AS upto, sum(n) OVER () "
      "AS total FROM board_counts WHERE kind = $1 AND starts = " CONTRAIL_TS(2) ") c WHERE upto > $3 "
      "ORDER BY score DESC LIMIT 1",
      {kind, page.starts, offset});
  if (at.Rows() == 0) {
    page.total = Total(c, kind, page.starts);
    return page;
  }
  page.total = at.Int(0, 2);
  if (limit <= 0) return page;
  const std::int64_t score = at.Int(0, 0);
  const std::int64_t above = at.Int(0, 1);
  // The page's rows first, then their names: only the page's players are looked up.
  const Result rows = c.Exec(
      "SELECT e.player_id, p.name, e.score, e.run_id, " CONTRAIL_MS("e.verified") " FROM (SELECT player_id, score, "
      "run_id, verified FROM board_entries WHERE kind = $1 AND starts = " CONTRAIL_TS(2) " AND score <= $3 "
      "ORDER BY score DESC, verified, run_id OFFSET $4 LIMIT $5) e JOIN players p ON p.id = e.player_id "
      "ORDER BY e.score DESC, e.verified, e.run_id",
      {kind, page.starts, score, offset - above, limit});
  for (int i = 0; i < rows.Rows(); ++i) {
    BoardEntry e;
    e.rank = offset + 1 + i;
    e.player = rows.Text(i, 0);
    e.name = rows.Text(i, 1);
    e.score = rows.Int(i, 2);
    e.run = rows.Text(i, 3);
    e.verified = rows.Int(i, 4);
    page.entries.push_back(std::move(e));
  }
  return page;
}

BoardStanding ReadStanding(Connection& c, const std::string& player, Period period, std::int64_t around,
                           std::int64_t nowMs) {
  BoardStanding s;
  const std::int64_t starts = PeriodStart(period, nowMs);
  const int kind = static_cast<int>(period);
  const Result own =
      c.Exec("SELECT score, verified, run_id FROM board_entries WHERE kind = $1 AND starts = " CONTRAIL_TS(
                 2) " AND player_id = $3",
             {kind, starts, player});
  if (own.Rows() == 0) {
    s.board = ReadBoard(c, period, 0, 0, nowMs);
    return s;
  }
  // Above: every entry of a higher score (from the counts), then the equal
  // scores verified earlier (or at the same moment with a smaller run ID).
  const Result above = c.Exec(
      "SELECT (SELECT coalesce(sum(n), 0) FROM board_counts WHERE kind = $1 AND starts = " CONTRAIL_TS(2)
      " AND score > $3)::bigint + (SELECT count(*) FROM board_entries WHERE kind = $1 AND starts = " CONTRAIL_TS(2)
      " AND score = $3 AND (verified, run_id) < ($4::timestamptz, $5))",
      {kind, starts, own.Text(0, 0), own.Text(0, 1), own.Text(0, 2)});
  const std::int64_t rank = above.Int(0, 0) + 1;
  const std::int64_t first = std::max<std::int64_t>(0, rank - 1 - around);
  s.board = ReadBoard(c, period, first, rank - first + around, nowMs);
  s.rank = rank;
  s.percentile = s.board.total > 0
                     ? 100.0 * static_cast<double>(s.board.total - rank) / static_cast<double>(s.board.total)
                     : 0.0;
  return s;
}

void RecordAccepted(Connection& c, const std::string& player, const std::string& run, std::int64_t score,
                    std::int64_t verifiedMs) {
  // The three periods in one statement (one round trip, not three). The
  // player's best by the board's own order: an equal score verified later
  // never replaces the earlier entry.
  c.Exec(
      "INSERT INTO board_entries (kind, starts, player_id, score, verified, run_id) "
      "VALUES (0, " CONTRAIL_TS(1) ", $4, $5, " CONTRAIL_TS(6) ", $7), (1, " CONTRAIL_TS(2) ", $4, $5, " CONTRAIL_TS(
          6) ", $7), (2, " CONTRAIL_TS(3) ", $4, $5, " CONTRAIL_TS(6) ", $7) "
      "ON CONFLICT (kind, starts, player_id) DO UPDATE SET score = excluded.score, verified = excluded.verified, "
      "run_id = excluded.run_id WHERE excluded.score > board_entries.score OR (excluded.score = board_entries.score "
      "AND (excluded.verified, excluded.run_id) < (board_entries.verified, board_entries.run_id))",
      {PeriodStart(Period::All, verifiedMs), PeriodStart(Period::Day, verifiedMs), PeriodStart(Period::Week, verifiedMs),
       player, score, verifiedMs, run});
}

void RebuildPlayerEntries(Connection& c, const std::string& player) {
  c.Exec("DELETE FROM board_entries WHERE player_id = $1", {player});
  // Each period's best visible run: all time, each day, each week.
  c.Exec(
      "INSERT INTO board_entries (kind, starts, player_id, score, verified, run_id) "
      "SELECT DISTINCT ON (kind, starts) kind, starts, r.player_id, r.score, r.verified, r.id "
      "FROM runs r JOIN players p ON p.id = r.player_id "
      "CROSS JOIN LATERAL (VALUES (0::smallint, timestamptz 'epoch'), "
      "(1::smallint, date_trunc('day', r.verified, 'UTC')), (2::smallint, date_trunc('week', r.verified, "
      "'UTC'))) "
      "AS k(kind, starts) "
      "WHERE r.player_id = $1 AND r.status = 'accepted' AND NOT r.hidden AND NOT p.hidden "
      "ORDER BY kind, starts, r.score DESC, r.verified, r.id",
      {player});
}

}  // namespace contrail::server
