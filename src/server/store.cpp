// SPDX-License-Identifier: MIT
#include "server/store.h"

#include <cstring>

#include "server/api_error.h"
#include "server/board.h"
#include "server/db.h"
#include "server/player_name.h"
#include "server/secrets.h"

namespace contrail::server {

namespace {

// The loop variable is unsigned so that bytes from 0x80 up give an index from 0 to 15: 0xAF
// becomes "af". With a signed char the shift could yield a negative index.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

/// PostgreSQL's bytea text form ("\x00ff..."), as a text parameter compares.
std::string ByteaLiteral(std::string_view bytes) { return "\\x" + Hex(bytes); }

/// A bytea column read in text form back into its bytes.
std::string FromBytea(const std::string& text) {
  std::string out;
  // Text without the \x prefix gives an empty string, not an error.
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return out;
  // Reads two digits at a time: "\x4a" gives 4 * 16 + 10 = 74, one byte. The digits must be lower
  // case, as PostgreSQL writes them.
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    auto digit = [](char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; };
    out += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
  }
  return out;
}

// PostgreSQL's bigint is signed, so the bits are copied unchanged and seeds from 2^63 up are
// stored as negative numbers: 18446744073709551615 becomes -1. BigintToSeed undoes this exactly.
std::int64_t SeedToBigint(std::uint64_t seed) {
  std::int64_t v;
  std::memcpy(&v, &seed, sizeof v);
  return v;
}

std::uint64_t BigintToSeed(std::int64_t v) {
  std::uint64_t seed;
  std::memcpy(&seed, &v, sizeof seed);
  return seed;
}

}  // namespace

// The token is the player's id, a dot and a secret. The id finds the row later and only the
// secret's SHA-256 is stored, so a lost token cannot be recovered from the database.
NewPlayer CreatePlayer(Connection& c, std::int64_t nowMs) {
  NewPlayer p;
  p.player = RandomId(16);
  const std::string secret = RandomId(32);
  p.token = p.player + "." + secret;
  // The default name is a pilot's number; another is drawn when one is taken.
  for (int attempt = 0;; ++attempt) {
    const std::uint64_t n = RandomSeed();
    // Attempts 0 to 2 draw four digits, 3 to 5 six, and later ones ten, so names stay short until
    // collisions suggest that the short ones are running out.
    const int digits = attempt < 3 ? 4 : attempt < 6 ? 6 : 10;
    std::uint64_t mod = 1;
    for (int i = 0; i < digits; ++i) mod *= 10;
    // Keeps the first digit from being zero. With four digits mod is 10000 and the range is 1000
    // to 9999: n = 12345 gives 1000 + 12345 % 9000 = 4345.
    p.name = "Pilot " + std::to_string(mod / 10 + n % (mod - mod / 10));
    PlayerName name;
    std::string problem;
    // Default names go through the same normalization as chosen ones, so both kinds compete for
    // the same name_key.
    NormalizePlayerName(p.name, name, problem);
    const Result r = c.Exec(
        "INSERT INTO players (id, token_hash, name, name_key, created) VALUES ($1, $2::bytea, $3, "
        "$4, " CONTRAIL_TS(5) ") ON CONFLICT (name_key) DO NOTHING",
        {p.player, ByteaLiteral(Sha256(secret)), name.text, name.key, nowMs});
    // No row inserted means that the name_key was taken, and the loop draws again. The conflict
    // clause covers name_key alone, so a clash of ids raises a DbError instead.
    if (r.Affected() == 1) return p;
    if (attempt > 20) throw ApiError(503, "busy", "no free default name; try again", 1);
  }
}

std::string Authenticate(Connection& c, const std::string& token) {
  Credential cred;
  // A malformed token, an unknown player and a wrong secret all get the same 401, so the answer
  // does not tell which player ids exist.
  if (!SplitCredential(token, cred)) throw ApiError(401, "unauthorized", "a valid player token is needed");
  const Result r = c.Exec("SELECT token_hash FROM players WHERE id = $1", {cred.id});
  // A player that does not exist still costs a hash and a comparison.
  const std::string stored = r.Rows() == 1 ? FromBytea(r.Text(0, 0)) : std::string(32, '\0');
  const bool same = ConstantTimeEqual(Sha256(cred.secret), stored);
  if (r.Rows() != 1 || !same) throw ApiError(401, "unauthorized", "a valid player token is needed");
  return cred.id;
}

PlayerInfo GetPlayer(Connection& c, const std::string& player) {
  const Result r = c.Exec("SELECT id, name, " CONTRAIL_MS("created") " FROM players WHERE id = $1", {player});
  // The token was checked in an earlier statement, so the player may have been deleted since; that
  // too is answered as 401.
  if (r.Rows() != 1) throw ApiError(401, "unauthorized", "a valid player token is needed");
  return {r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)};
}

std::string SetPlayerName(Connection& c, const std::string& player, const std::string& text) {
  PlayerName name;
  std::string problem;
  if (!NormalizePlayerName(text, name, problem)) throw ApiError(400, "bad_name", problem);
  try {
    const Result r =
        c.Exec("UPDATE players SET name = $2, name_key = $3 WHERE id = $1", {player, name.text, name.key});
    if (r.Affected() != 1) throw ApiError(401, "unauthorized", "a valid player token is needed");
  } catch (const DbError& e) {
    // The database's unique constraint decides whether a name is free. A query beforehand would
    // leave a gap in which another player could take it. Setting one's own name again does not
    // conflict.
    if (e.UniqueViolation()) throw ApiError(409, "name_taken", "another player has that name");
    throw;
  }
  return name.text;
}

void DeletePlayer(Connection& c, const std::string& player) {
  // Runs, replays, tickets, queue rows and board entries go with the player
  // (ON DELETE CASCADE), in this one statement's transaction.
  c.Exec("DELETE FROM players WHERE id = $1", {player});
}

// A ticket has the same form as a player token, an id and a secret joined by a dot, so
// SplitCredential reads both. The seed is kept in the row for SubmitRun to compare with the
// replay's.
NewTicket CreateTicket(Connection& c, const std::string& player, std::int64_t nowMs) {
  NewTicket t;
  const std::string id = RandomId(12);
  const std::string secret = RandomId(32);
  t.ticket = id + "." + secret;
  t.seed = RandomSeed();
  t.expires = nowMs + kTicketLifeMs;
  c.Exec(
      "INSERT INTO tickets (id, secret_hash, player_id, seed, created, expires) VALUES ($1, $2::bytea, $3, "
      "$4, " CONTRAIL_TS(5) ", " CONTRAIL_TS(6) ")",
      {id, ByteaLiteral(Sha256(secret)), player, SeedToBigint(t.seed), nowMs, t.expires});
  return t;
}

// The checks that throw all come before the first write, so a refused submission leaves the ticket
// unused. A run recorded as rejected is different: it does use up the ticket.
Submission SubmitRun(Connection& c, const std::string& player, const std::string& ticket,
                     const std::string& replay, const ReplayHeader& header, const SubmitLimits& limits,
                     std::int64_t nowMs) {
  Credential cred;
  if (!SplitCredential(ticket, cred)) throw ApiError(404, "no_ticket", "there is no such ticket");
  return InTransaction(c, [&](Connection& tx) {
    // The ticket's row stays locked until the run is written: two posts of
    // one ticket cannot both use it.
    const Result t = tx.Exec("SELECT secret_hash, player_id, seed, used, " CONTRAIL_MS(
                                 "expires") " FROM tickets WHERE id = $1 FOR UPDATE",
                             {cred.id});
    const std::string stored = t.Rows() == 1 ? FromBytea(t.Text(0, 0)) : std::string(32, '\0');
    const bool same = ConstantTimeEqual(Sha256(cred.secret), stored);
    if (t.Rows() != 1 || !same) throw ApiError(404, "no_ticket", "there is no such ticket");
    // Tested only after the secret has matched, so the 403 is seen only by someone who holds the
    // whole ticket. Others get the same 404 as for a ticket that does not exist.
    if (t.Text(0, 1) != player)
      throw ApiError(403, "ticket_not_yours", "the ticket belongs to another player");
    if (t.Bool(0, 3)) throw ApiError(409, "ticket_used", "the ticket has been used already");
    // A ticket is already expired at the exact millisecond of its expiry.
    if (t.Int(0, 4) <= nowMs) throw ApiError(410, "ticket_expired", "the ticket has expired");
    if (BigintToSeed(t.Int(0, 2)) != header.seed)
      throw ApiError(422, "seed_mismatch", "the replay was not played from the ticket's seed");

    // What is refused without playing it is decided now, and never queued.
    std::string reason;
    // When both apply, wrong_version wins over too_long.
    if (!header.sameVersion)
      reason = "wrong_version";
    else if (header.tooLong)
      reason = "too_long";
    // Runs rejected above add nothing to the queue, so they are recorded even when it is full.
    if (reason.empty()) {
      // The inner LIMIT stops the count at queueLimit, so a long queue costs no more to check.
      // With a limit of 10000, 9999 waiting runs let this one in, while 25000 are counted as 10000
      // and refuse it.
      const Result waiting =
          tx.Exec("SELECT count(*) FROM (SELECT 1 FROM verify_queue LIMIT $1) q", {limits.queueLimit});
      if (waiting.Int(0, 0) >= limits.queueLimit)
        throw ApiError(503, "busy", "too many runs are waiting for verification; try again shortly", 5);
    }

    Submission s;
    s.run = RandomId(16);
    s.status = reason.empty() ? "pending" : "rejected";
    tx.Exec("UPDATE tickets SET used = true WHERE id = $1", {cred.id});
    // A rejected run is decided on arrival, so its verified time equals its submitted time. A
    // pending run has a null reason, and its verified time stays null.
    tx.Exec(
        "INSERT INTO runs (id, player_id, seed, version, status, reason, submitted, verified) "
        "VALUES ($1, $2, $3, $4, $5, $6, " CONTRAIL_TS(
            7) ", CASE WHEN $6::text IS NULL THEN NULL ELSE " CONTRAIL_TS(7) " END)",
        {s.run, player, SeedToBigint(header.seed), header.version.substr(0, 100), s.status,
         reason.empty() ? Param::Null() : Param(reason), nowMs});
    // The replay is kept for rejected runs too, though GetReplay serves only accepted ones.
    tx.Exec("INSERT INTO replays (run_id, bytes) VALUES ($1, $2)", {s.run, Param::Bytes(replay)});
    // Written in the same transaction as the run and its replay, so a worker cannot find a queue
    // row whose run is not there yet.
    if (reason.empty())
      tx.Exec("INSERT INTO verify_queue (run_id, queued) VALUES ($1, " CONTRAIL_TS(2) ")", {s.run, nowMs});
    return s;
  });
}

// A hidden run, or a run of a hidden player, gives the same 404 as an unknown id. Columns that are
// still null, such as the score of a pending run, leave their optionals empty.
RunInfo GetRun(Connection& c, const std::string& run) {
  const Result r = c.Exec(
      "SELECT r.id, r.player_id, p.name, r.status, r.reason, r.score, r.coins, r.version, " CONTRAIL_MS("r.submitted")
      ", " CONTRAIL_MS("r.verified") " FROM runs r JOIN players p ON p.id = r.player_id "
      "WHERE r.id = $1 AND NOT r.hidden AND NOT p.hidden",
      {run});
  if (r.Rows() != 1) throw ApiError(404, "no_run", "there is no such run");
  RunInfo info;
  info.run = r.Text(0, 0);
  info.player = r.Text(0, 1);
  info.name = r.Text(0, 2);
  info.status = r.Text(0, 3);
  info.reason = r.Optional(0, 4);
  if (!r.IsNull(0, 5)) info.score = r.Int(0, 5);
  if (!r.IsNull(0, 6)) info.coins = r.Int(0, 6);
  info.version = r.Text(0, 7);
  info.submitted = r.Int(0, 8);
  if (!r.IsNull(0, 9)) info.verified = r.Int(0, 9);
  return info;
}

std::string GetReplay(Connection& c, const std::string& run) {
  // The binary result gives the bytes as they are, so unlike the token hashes they need no
  // FromBytea.
  const Result r = c.ExecBinary(
      "SELECT b.bytes FROM replays b JOIN runs r ON r.id = b.run_id JOIN players p ON p.id = r.player_id "
      "WHERE b.run_id = $1 AND r.status = 'accepted' AND NOT r.hidden AND NOT p.hidden",
      {run});
  if (r.Rows() != 1) throw ApiError(404, "no_run", "there is no accepted run of that ID");
  return r.Text(0, 0);
}

std::int64_t PendingRuns(Connection& c) { return c.Exec("SELECT count(*) FROM verify_queue").Int(0, 0); }

// The flag and the board entries change in one transaction, and the rebuild comes after the update
// so that it sees the new flag.
bool SetPlayerHidden(Connection& c, const std::string& player, bool hidden) {
  return InTransaction(c, [&](Connection& tx) {
    if (tx.Exec("UPDATE players SET hidden = $2 WHERE id = $1", {player, hidden}).Affected() != 1)
      return false;
    RebuildPlayerEntries(tx, player);
    return true;
  });
}

bool SetRunHidden(Connection& c, const std::string& run, bool hidden) {
  return InTransaction(c, [&](Connection& tx) {
    // RETURNING gives the run's owner in the same statement, and it is the owner's entries that
    // must be rebuilt.
    const Result r = tx.Exec("UPDATE runs SET hidden = $2 WHERE id = $1 RETURNING player_id", {run, hidden});
    if (r.Rows() != 1) return false;
    RebuildPlayerEntries(tx, r.Text(0, 0));
    return true;
  });
}

std::vector<Rejection> RecentRejections(Connection& c, int limit) {
  // Newest first; the id settles the order of runs verified at the same instant, so repeated calls
  // list them alike.
  const Result r = c.Exec(
      "SELECT id, player_id, reason, " CONTRAIL_MS("verified") " FROM runs WHERE status = 'rejected' "
      "ORDER BY verified DESC, id LIMIT $1",
      {limit});
  std::vector<Rejection> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3)});
  return out;
}

}  // namespace contrail::server
