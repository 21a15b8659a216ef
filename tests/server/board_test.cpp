// SPDX-License-Identifier: MIT
// The board's rules as a table of cases (ties, day and week boundaries with a
// fixed clock, hiding, deletion, paging), and ranks compared with a plain SQL
// count on random boards with ties.
#include "server/board.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "server/db.h"
#include "server/secrets.h"
#include "server/server_fixture.h"
#include "server/store.h"

namespace contrail::test {
namespace {

using server::Period;

// Monday 2027-01-04 00:00:00 UTC.
constexpr std::int64_t kMonday = 1799020800000;
// Times are in milliseconds since the epoch, as the store functions take them; a day is
// 86,400,000.
constexpr std::int64_t kHour = 3600 * 1000;
constexpr std::int64_t kDay = 24 * kHour;

// A board in a database of its own, with players addressed by small numbers and runs placed at
// chosen instants. Nothing is shared between two objects, so a test can state the expected order
// as a list of indices. Run() fills the board, Order() reads it back through ReadBoard.
class Board {
 public:
  // Members are initialised in the order of their declaration, so url_ must stay ahead of c_: the
  // database is made and prepared before the connection opens to it.
  Board() : url_(FreshDatabase()), c_(url_) {}
  static std::string FreshDatabase() {
    const std::string url = PgCluster::Get().NewDatabase();
    server::PrepareDatabase(url);
    return url;
  }
  server::Connection& Db() { return c_; }
  /// Player `i` (made at first use).
  const std::string& Player(int i) {
    // Creates the players up to and including `i`, so Player(3) on an empty board makes four.
    // Those without a run exist but stand on no board. The returned reference holds until a call
    // with a higher index grows the vector.
    while (static_cast<int>(players_.size()) <= i)
      players_.push_back(server::CreatePlayer(c_, kMonday).player);
    return players_[static_cast<size_t>(i)];
  }
  int Index(const std::string& player) const {
    for (size_t i = 0; i < players_.size(); ++i)
      if (players_[i] == player) return static_cast<int>(i);
    // An ID this object did not make gives -1, which matches no expected index and so fails the
    // comparison.
    return -1;
  }
  /// An accepted run of player `i` verified at `ms`; its ID.
  std::string Run(int i, int score, std::int64_t ms) {
    // Skips the server's verification and stores the run as accepted outright, with `ms` as both
    // its submission and its verification time. RecordAccepted then gets the same score and time,
    // so the runs table and the boards agree.
    const std::string run = server::RandomId(16);
    c_.Exec(
        "INSERT INTO runs (id, player_id, seed, version, status, score, coins, submitted, verified) VALUES "
        "($1, $2, 0, "
        "'v', 'accepted', $3, 0, " CONTRAIL_TS(4) ", " CONTRAIL_TS(4) ")",
        {run, Player(i), score, ms});
    server::RecordAccepted(c_, Player(i), run, score, ms);
    return run;
  }
  /// The board's players in rank order, as indices.
  std::vector<int> Order(Period p, std::int64_t now, std::int64_t offset = 0, std::int64_t limit = 100) {
    // The default limit of 100 is well above the number of players in the tests that use it, so
    // they see the whole board.
    std::vector<int> out;
    for (const server::BoardEntry& e : server::ReadBoard(c_, p, offset, limit, now).entries)
      out.push_back(Index(e.player));
    return out;
  }

 private:
  std::string url_;
  server::Connection c_;
  std::vector<std::string> players_;
};

// Each case sets up its runs, then compares the order read for one period at one instant. The
// lists hold player indices from first to last, so {1, 2, 0} puts player 1 on top.
TEST(BoardTest, RulesAsATableOfCases) {
  struct Case {
    const char* what;
    std::function<void(Board&, std::map<std::string, std::string>&)> make;
    Period period;
    std::int64_t now;
    std::vector<int> order;
  };
  // Ten in the morning on Monday, well inside both the day and the week; the small offsets added
  // to it are milliseconds and serve to order ties.
  const std::int64_t t = kMonday + 10 * kHour;
  const std::vector<Case> cases = {
      {"a higher score first",
       [&](Board& b, auto&) { b.Run(0, 10, t), b.Run(1, 30, t), b.Run(2, 20, t); },
       Period::All,
       t,
       {1, 2, 0}},
      {"equal scores: the earlier verification first",
       [&](Board& b, auto&) { b.Run(0, 50, t + 5), b.Run(1, 50, t), b.Run(2, 50, t + 1); },
       Period::All,
       t,
       {1, 2, 0}},
      {"one entry per player, their best",
       [&](Board& b, auto&) { b.Run(0, 30, t), b.Run(0, 60, t + 1), b.Run(0, 40, t + 2), b.Run(1, 50, t); },
       Period::All,
       t,
       {0, 1}},
      {"an equal score later keeps the earlier entry's place",
       [&](Board& b, auto&) { b.Run(0, 40, t), b.Run(1, 40, t + 1), b.Run(0, 40, t + 2); },
       Period::All,
       t,
       {0, 1}},
      {"a day starts at 00:00 UTC",
       [&](Board& b, auto&) {
         // The first run falls on the last millisecond of Sunday and is out. The other two, on the
         // first and the last millisecond of Monday, are in: a day includes its start and excludes
         // its end.
         b.Run(0, 90, kMonday - 1), b.Run(1, 10, kMonday), b.Run(2, 20, kMonday + kDay - 1);
       },
       Period::Day,
       kMonday + kHour,
       {2, 1}},
      {"the day before is its own board",
       [&](Board& b, auto&) { b.Run(0, 90, kMonday - 1), b.Run(1, 10, kMonday); },
       Period::Day,
       kMonday - 2,
       {0}},
      {"the next day's board starts empty",
       [&](Board& b, auto&) { b.Run(0, 90, kMonday + kDay - 1); },
       Period::Day,
       kMonday + kDay,
       {}},
      {"a week starts on Monday at 00:00 UTC",
       [&](Board& b, auto&) {
         // The same rule over seven days: kMonday + 7 * kDay - 1 is the last millisecond of Sunday
         // and counts, one millisecond later belongs to the next week.
         b.Run(0, 90, kMonday - 1), b.Run(1, 10, kMonday), b.Run(2, 20, kMonday + 7 * kDay - 1),
             b.Run(3, 5, kMonday + 7 * kDay);
       },
       Period::Week,
       kMonday + 3 * kDay,
       {2, 1}},
      {"all time holds every period",
       [&](Board& b, auto&) { b.Run(0, 90, kMonday - 30 * kDay), b.Run(1, 10, kMonday); },
       Period::All,
       kMonday,
       {0, 1}},
      {"a day's best is the best of that day only",
       [&](Board& b, auto&) {
         // The 90 was scored at 23:00 on Sunday. On Monday player 0 has only the 20 and stands
         // behind player 1 with 30, so the day's best cannot be taken from the all-time best.
         b.Run(0, 90, kMonday - kHour), b.Run(0, 20, kMonday + kHour), b.Run(1, 30, kMonday + kHour);
       },
       Period::Day,
       kMonday + 2 * kHour,
       {1, 0}},
      {"a hidden player leaves every board",
       [&](Board& b, auto&) {
         b.Run(0, 90, t), b.Run(1, 10, t);
         // Hidden after the runs were recorded, so entries already on the board must go, not just
         // later ones be kept off.
         server::SetPlayerHidden(b.Db(), b.Player(0), true);
       },
       Period::Day,
       t,
       {1}},
      {"a player shown again comes back",
       [&](Board& b, auto&) {
         b.Run(0, 90, t), b.Run(1, 10, t);
         server::SetPlayerHidden(b.Db(), b.Player(0), true);
         // Showing the player again must bring the old 90 back to first place without a new run.
         server::SetPlayerHidden(b.Db(), b.Player(0), false);
       },
       Period::All,
       t,
       {0, 1}},
      {"a hidden best run gives way to the player's next best",
       [&](Board& b, auto&) {
         b.Run(0, 20, t);
         const std::string best = b.Run(0, 90, t + 1);
         b.Run(1, 50, t);
         // Without the 90, player 0 falls back to the 20 and drops behind the 50 of player 1. The
         // entry must be worked out again from the remaining runs, not merely removed.
         server::SetRunHidden(b.Db(), best, true);
       },
       Period::All,
       t,
       {1, 0}},
      {"a deleted player is off every board",
       [&](Board& b, auto&) {
         b.Run(0, 90, t), b.Run(1, 10, t);
         server::DeletePlayer(b.Db(), b.Player(0));
       },
       Period::Week,
       t,
       {1}},
  };
  for (const Case& c : cases) {
    // A new database for each case, so that no run or hidden player carries over.
    Board b;
    std::map<std::string, std::string> runs;
    c.make(b, runs);
    EXPECT_EQ(b.Order(c.period, c.now), c.order) << c.what;
    const server::BoardPage page = server::ReadBoard(b.Db(), c.period, 0, 100, c.now);
    // The total counts the players on the board of that period, and ranks run from 1 without gaps.
    EXPECT_EQ(page.total, static_cast<std::int64_t>(c.order.size())) << c.what;
    for (size_t i = 0; i < page.entries.size(); ++i)
      EXPECT_EQ(page.entries[i].rank, static_cast<std::int64_t>(i + 1));
  }
}

TEST(BoardTest, PagesAndStandingsAgreeWithTheWholeBoard) {
  Board b;
  const std::int64_t t = kMonday + kHour;
  const int scores[] = {5, 9, 9, 1, 7, 9, 3};
  // Each run is verified one millisecond after the one before, so the three scores of 9 rank in
  // the order of players 1, 2 and 5.
  for (int i = 0; i < 7; ++i) b.Run(i, scores[i], t + i);
  const std::vector<int> whole = b.Order(Period::All, t);
  // By score: 9 for players 1, 2 and 5, then 7 for 4, 5 for 0, 3 for 6 and 1 for 3.
  ASSERT_EQ(whole, (std::vector<int>{1, 2, 5, 4, 0, 6, 3}));
  std::vector<int> paged;
  // Offsets 0, 3 and 6 give pages of three, three and one. Joined, they must equal the whole
  // board, with no player missing or repeated where pages meet, even between equal scores.
  for (int offset = 0; offset < 9; offset += 3)
    for (int i : b.Order(Period::All, t, offset, 3)) paged.push_back(i);
  EXPECT_EQ(paged, whole);
  // An offset equal to the total is just past the last entry and gives an empty page, as does a
  // limit of 0.
  EXPECT_TRUE(b.Order(Period::All, t, 7, 3).empty());
  EXPECT_TRUE(b.Order(Period::All, t, 0, 0).empty());

  // The standing of the 5th (player 0, score 5): two above, two below.
  const server::BoardStanding s = server::ReadStanding(b.Db(), b.Player(0), Period::All, 2, t);
  ASSERT_TRUE(s.rank);
  EXPECT_EQ(*s.rank, 5);
  // The percentile is the share of the board ranked below the player: two of seven, about 28.6.
  // For the last player it is 0 of 7.
  EXPECT_NEAR(*s.percentile, 100.0 * 2 / 7, 1e-9);
  std::vector<int> around;
  for (const auto& e : s.board.entries) around.push_back(b.Index(e.player));
  // The neighbours come in board order with the player among them, here ranks 3 to 7.
  EXPECT_EQ(around, (std::vector<int>{5, 4, 0, 6, 3}));
  // The first has nobody above; the last ranks above nobody.
  const server::BoardStanding first = server::ReadStanding(b.Db(), b.Player(1), Period::All, 10, t);
  EXPECT_EQ(*first.rank, 1);
  // Ten neighbours on either side are asked for, but the window is cut at the ends of the board,
  // which leaves its seven entries.
  EXPECT_EQ(first.board.entries.size(), 7u);
  EXPECT_EQ(*server::ReadStanding(b.Db(), b.Player(3), Period::All, 2, t).percentile, 0.0);
  // No run in the period: no rank.
  const server::BoardStanding none = server::ReadStanding(b.Db(), b.Player(0), Period::Day, 2, t + kDay);
  // The instant is 01:00 on Tuesday and the runs are Monday's. Having no rank is told by empty
  // values, not by a rank of 0.
  EXPECT_FALSE(none.rank);
  EXPECT_FALSE(none.percentile);
  EXPECT_TRUE(none.board.entries.empty());
}

// Works out the ranks a second way, from the runs table. DISTINCT ON keeps for each player the
// first row by score downwards, then verification time, then ID; the rank is one plus the number
// of rows ahead in that same order. Board, totals and standings must all agree with it.
TEST(BoardTest, RanksAgreeWithAPlainCountOnRandomBoardsWithTies) {
  // The fixed seed lets the same build repeat its draws. The generator runs on from round to
  // round, so the three boards differ.
  std::mt19937 random(20270104);
  for (int round = 0; round < 3; ++round) {
    Board b;
    const int players = 150;
    // Twelve scores and fifteen possible times make 180 pairs for 400 runs, so some pairs must
    // repeat and the ID has to settle the order. The times lie on half days from Monday to
    // Wednesday, on both sides of the day boundaries.
    for (int i = 0; i < 400; ++i) {
      const int p = static_cast<int>(random() % players);
      // Few distinct scores and times, so ties of both abound.
      b.Run(p, static_cast<int>(random() % 12),
            kMonday + static_cast<std::int64_t>(random() % 5) * kDay / 2 +
                static_cast<std::int64_t>(random() % 3));
    }
    for (int i = 0; i < 5; ++i) {
      // Hides players and single runs after the board is filled, so it must cope with entries
      // being withdrawn. The same player or run may be drawn twice.
      server::SetPlayerHidden(b.Db(), b.Player(static_cast<int>(random() % players)), true);
      const server::Result some = b.Db().Exec("SELECT id FROM runs ORDER BY random() LIMIT 1");
      server::SetRunHidden(b.Db(), some.Text(0, 0), true);
    }
    for (const Period p : {Period::All, Period::Day, Period::Week}) {
      // 01:00 on Tuesday, so the day's board takes in part of the runs while the week's takes them
      // all.
      const std::int64_t now = kMonday + kDay + kHour;
      const std::int64_t starts = server::PeriodStart(p, now);
      // The end is exclusive, matching the `<` in the query, so a run exactly at the next period's
      // start is not counted.
      const std::int64_t ends = p == Period::All   ? 4102444800000
                                : p == Period::Day ? starts + kDay
                                                   : starts + 7 * kDay;
      // The ranks worked out from the runs alone, by a plain count.
      const server::Result expected = b.Db().Exec(
          "WITH best AS (SELECT DISTINCT ON (r.player_id) r.player_id, r.score, r.verified, r.id FROM runs r "
          "JOIN players p ON p.id = r.player_id WHERE r.status = 'accepted' AND NOT r.hidden AND NOT p.hidden "
          "AND r.verified >= " CONTRAIL_TS(1) " AND r.verified < " CONTRAIL_TS(2)
          " ORDER BY r.player_id, r.score DESC, r.verified, r.id) "
          "SELECT b.player_id, 1 + (SELECT count(*) FROM best o WHERE o.score > b.score OR (o.score = b.score AND "
          "(o.verified, o.id) < (b.verified, b.id))) FROM best b",
          {starts, ends});
      std::map<std::string, std::int64_t> ranks;
      for (int i = 0; i < expected.Rows(); ++i) ranks[expected.Text(i, 0)] = expected.Int(i, 1);
      // The limit of 1000 exceeds the 150 players, so one page holds the whole board.
      const server::BoardPage whole = server::ReadBoard(b.Db(), p, 0, 1000, now);
      EXPECT_EQ(whole.total, static_cast<std::int64_t>(ranks.size()));
      // For a player who should not be listed, the map's [] yields 0, which no rank equals, so a
      // hidden player's entry fails here as well.
      for (const auto& e : whole.entries) EXPECT_EQ(e.rank, ranks[e.player]) << server::PeriodName(p);
      for (int i = 0; i < 20; ++i) {
        const std::string& who = b.Player(static_cast<int>(random() % players));
        const server::BoardStanding s = server::ReadStanding(b.Db(), who, p, 3, now);
        // The player drawn may have no visible run in the period, and then must have no rank
        // either.
        if (!ranks.count(who)) {
          EXPECT_FALSE(s.rank);
          continue;
        }
        ASSERT_TRUE(s.rank);
        EXPECT_EQ(*s.rank, ranks[who]) << server::PeriodName(p);
        // Neighbours carry their ranks on the whole board, not their positions within the window.
        for (const auto& e : s.board.entries) EXPECT_EQ(e.rank, ranks[e.player]);
      }
    }
  }
}

}  // namespace
}  // namespace contrail::test
