// SPDX-License-Identifier: MIT
// contrail-server's figures: board reads (GET .../me, a page) and writes at
// p99 on boards of N players, and the API end to end with 100 concurrent
// clients on 127.0.0.1.
//   contrail_server_bench board N [--db URL]   a board of N players (made with SQL when the
//                                              database has fewer), then timed reads and writes
//   contrail_server_bench e2e [SECONDS] [--db URL]
//   contrail_server_bench verify [GAMES]       the game's own re-simulation of autopilot games:
//                                              time per replay against its length, and replays a
//                                              second on every core at once
// Without --db it starts a private cluster in build/bench-pg (scripts/pg-cluster).
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "server/board.h"
#include "server/db.h"
#include "server/game_verifier.h"
#include "server/server.h"
#include "server/store.h"
#include "server/verifier.h"
#include "server/verify_queue.h"

using namespace contrail::server;
using Clock_ = std::chrono::steady_clock;

namespace {

/// Replays of the form "BENCH SEED SCORE": verified at once.
class BenchVerifier : public Verifier {
 public:
  // The same string that ReadHeader puts into each header and that the SQL below stores with its
  // runs.
  std::string Version() const override { return "bench"; }
  ReplayRead ReadHeader(std::string_view bytes, ReplayHeader& h, std::string& problem) const override {
    unsigned long long seed = 0;
    int score = 0;
    // The view need not end in a zero byte, which sscanf relies on, hence the copy. Both numbers
    // must be there: "BENCH 42" alone gives 1 and is refused.
    if (std::sscanf(std::string(bytes).c_str(), "BENCH %llu %d", &seed, &score) != 2) {
      problem = "not a bench replay";
      return ReplayRead::Unreadable;
    }
    h.seed = seed;
    h.version = "bench";
    return ReplayRead::Ok;
  }
  // Nothing is simulated: the score is the one the text claims and the time limit is ignored, so
  // the figures show the server's cost without the game's. "BENCH 42 137" is accepted with 137
  // points and no coins.
  Verdict Verify(std::string_view bytes, double) override {
    unsigned long long seed = 0;
    int score = 0;
    std::sscanf(std::string(bytes).c_str(), "BENCH %llu %d", &seed, &score);
    return {true, "", score, 0};
  }
  // The class has no fields, so concurrent calls share no state.
  bool ThreadSafe() const override { return true; }
};

// Runs a shell command and returns its standard output without the trailing newlines. It throws
// when the command cannot be started or does not end with status 0; standard error is not captured
// and goes where this program's goes.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[512];
  while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
  // The output has been read to its end by now, so the command is not cut off by a closed pipe.
  // The test of p comes first because pclose must not be given null.
  if (!p || pclose(p) != 0) throw std::runtime_error(command + " failed");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Starts the cluster through the script and returns what that prints, which the caller uses as the
// database's URL. Both variables have to be set before Run, since the script inherits them.
std::string PrivateDatabase() {
  const std::string dir = std::string(CONTRAIL_SOURCE_DIR) + "/build/bench-pg";
  setenv("PGPASSFILE", (dir + "/pgpass").c_str(), 1);
  // The last argument 0 keeps a value the caller has already set, unlike the password file above,
  // which is replaced.
  setenv("CONTRAIL_PG_OPTIONS", "-c shared_buffers=2GB -c work_mem=64MB -c maintenance_work_mem=1GB", 0);
  return Run(std::string(CONTRAIL_SOURCE_DIR) + "/scripts/pg-cluster start " + dir);
}

// Takes the samples by value, as sorting must not reorder the caller's.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With 2000 samples p99 is index 1980, and p100 would be index 2000, one past the end; the min
  // brings it back to 1999, the largest sample, which is how Report gets its maximum.
  return v[std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())))];
}

void Report(const char* what, const std::vector<double>& ms) {
  std::printf("%-34s n=%zu  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(), Percentile(ms, 50),
              Percentile(ms, 99), Percentile(ms, 100));
}

/// Fills the all-time board (and today's and this week's, a tenth of the
/// players each) with `players` players, scores 0-1800 s with many ties.
void MakeBoard(Connection& c, std::int64_t players, std::int64_t now) {
  // The sum over an empty table is null, which coalesce turns into 0.
  const std::int64_t have =
      c.Exec("SELECT coalesce(sum(n), 0)::bigint FROM board_counts WHERE kind = 0").Int(0, 0);
  // A board that is large enough is used as it stands, larger ones too. Otherwise everything is
  // emptied and made from nothing, so a database given with --db loses its players and runs here.
  if (have >= players) return;
  std::cout << "making a board of " << players << " players..." << std::flush;
  // The bulk statements below may run far longer than any limit set for ordinary queries.
  c.Exec("SET statement_timeout = 0");
  const auto started = Clock_::now();
  c.Exec("TRUNCATE players, tickets, runs, replays, verify_queue, board_entries, board_counts");
  // With the trigger off, the counts are not updated row by row during the load; one grouped
  // statement fills them at the end.
  c.Exec("ALTER TABLE board_entries DISABLE TRIGGER board_counts_keep");
  // The ids run from p1 to pN without gaps, which lets BoardBench pick an existing player by
  // number alone. All of them share a one-byte token hash.
  c.Exec(
      "INSERT INTO players (id, token_hash, name, name_key, created) SELECT 'p' || g, '\\x00'::bytea, 'Pilot "
      "' || g, "
      "'pilot ' || g, now() FROM generate_series(1, $1::bigint) g",
      {players});
  // Run g belongs to player g. The score comes from a hash of g, so it is between 0 and 1799 and
  // the same on every build; a million players make about 556 ties per score. The verification
  // times are spread back over one day, a millisecond apart.
  c.Exec(
      "INSERT INTO runs (id, player_id, seed, version, status, score, coins, submitted, verified) SELECT 'r' || g, "
      "'p' || g, g, 'bench', 'accepted', (abs(hashint8(g)) % 1800)::int, 0, now(), " CONTRAIL_TS(2) " - (g % 86400000) "
      "* interval '1 millisecond' FROM generate_series(1, $1::bigint) g",
      {players, now});
  // Each player has a single run, so it is also their best and can be copied over without
  // comparing. The all-time board has no real start and uses the epoch.
  c.Exec(
      "INSERT INTO board_entries (kind, starts, player_id, score, verified, run_id) SELECT 0, timestamptz "
      "'epoch', "
      "player_id, score, verified, id FROM runs");
  // The seed is g again, so the tenth is chosen by the hash that gave the score. A hash divisible
  // by 10 leaves a score divisible by 10, as 1800 is too: 12340 gives 1540. These boards thus hold
  // at most 180 different scores. The cross join puts the same players on both.
  c.Exec(
      "INSERT INTO board_entries (kind, starts, player_id, score, verified, run_id) SELECT k, CASE k WHEN 1 THEN "
      CONTRAIL_TS(1) " ELSE " CONTRAIL_TS(2) " END, player_id, score, verified, id FROM runs CROSS JOIN (VALUES "
      "(1::smallint), (2::smallint)) AS v(k) WHERE abs(hashint8(seed)) % 10 = 0",
      {PeriodStart(Period::Day, now), PeriodStart(Period::Week, now)});
  // Has to come after all the entries and before the trigger is back, which then keeps these
  // counts up to date for the timed writes.
  c.Exec(
      "INSERT INTO board_counts (kind, starts, score, n) SELECT kind, starts, score, count(*) FROM "
      "board_entries "
      "GROUP BY kind, starts, score");
  c.Exec("ALTER TABLE board_entries ENABLE TRIGGER board_counts_keep");
  // VACUUM cannot run inside a transaction block, so one that is open is ended first.
  c.Exec("COMMIT");
  // Gives the planner statistics for the new rows; without them the timed queries could get plans
  // meant for empty tables.
  c.Exec("VACUUM ANALYZE");
  std::cout << " " << std::chrono::duration<double>(Clock_::now() - started).count() << " s\n";
}

int BoardBench(const std::string& db, std::int64_t players) {
  PrepareDatabase(db);
  Connection c(db);
  // Taken once and used for the building, the reads and the writes, so a benchmark that runs past
  // midnight stays with the same day and week.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  MakeBoard(c, players, now);
  const std::string size = c.Exec("SELECT pg_size_pretty(pg_database_size(current_database()))").Text(0, 0);
  std::cout << "database " << size << "\n";
  // A fixed seed, so that each run asks for the same sequence of players and pages.
  std::mt19937_64 random(7);
  auto player = [&] { return "p" + std::to_string(1 + random() % static_cast<std::uint64_t>(players)); };
  for (const Period p : {Period::All, Period::Week}) {
    std::vector<double> me, page, deep;
    // The three reads take turns, so that changes in caching or machine load fall on all of them
    // alike.
    for (int i = 0; i < 2000; ++i) {
      auto t = Clock_::now();
      ReadStanding(c, player(), p, 2, now);
      me.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - t).count());
      t = Clock_::now();
      ReadBoard(c, p, static_cast<std::int64_t>(random() % 1000), 50, now);
      page.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - t).count());
      t = Clock_::now();
      ReadBoard(c, p, static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(players)), 50, now);
      deep.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - t).count());
    }
    std::string label = std::string(PeriodName(p));
    Report(("GET me (" + label + ")").c_str(), me);
    Report(("page in the first 1000 (" + label + ")").c_str(), page);
    Report(("page anywhere (" + label + ")").c_str(), deep);
  }
  // The worker's write: the verdict and the board's three periods, one transaction.
  std::vector<double> write;
  // These runs stay in the database, so a board that is used again has 2000 more runs after each
  // benchmark.
  for (int i = 0; i < 2000; ++i) {
    const std::string who = player();
    // The time in the id keeps it from colliding with the runs an earlier benchmark left on the
    // same board.
    const std::string run = "w" + std::to_string(i) + "_" + std::to_string(now);
    const int score = static_cast<int>(random() % 1800);
    // Started after the strings are made; the span covers the whole transaction with its commit.
    auto t = Clock_::now();
    InTransaction(c, [&](Connection& tx) {
      CommitVerdictWithoutWaitingForDisk(tx);
      tx.Exec(
          "INSERT INTO runs (id, player_id, seed, version, status, score, coins, submitted, verified) VALUES "
          "($1, "
          "$2, 0, 'bench', 'accepted', $3, 0, now(), " CONTRAIL_TS(4) ")",
          {run, who, score, now});
      RecordAccepted(tx, who, run, score, now);
    });
    write.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - t).count());
  }
  Report("verified run written to the boards", write);
  return 0;
}

// Finds the line of the process's status that starts with the field and returns its number in kB,
// or -1 when there is none. The field must include the colon: after "VmRSS:" stol skips the
// blanks, reads the digits and stops before the unit.
long ResidentKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// The server runs in a forked child, so that its memory can be read apart from that of the 100
// client threads. The database is emptied first, also one given with --db.
int EndToEnd(const std::string& db, double seconds) {
  PrepareDatabase(db);
  {
    // The block closes this connection before the fork, so that the child does not inherit its
    // socket.
    Connection c(db);
    c.Exec("TRUNCATE players, tickets, runs, replays, verify_queue, board_entries, board_counts");
  }
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return 1;
  // Forked before any client thread exists, since only the calling thread lives on in the child.
  const pid_t child = fork();
  if (child == 0) {
    Config config;
    config.db = db;
    // Port 0 lets the system choose a free one, which the child then reports through the pipe.
    config.listenPort = 0;
    config.workers = 2;
    config.ratePlayer = 0;
    config.rateAddress = 0;
    // More than the 100 clients, so that each can have a request in hand at the same time.
    config.httpThreads = 128;
    config.dbConnections = 32;
    BenchVerifier verifier;
    Server s(config, verifier);
    s.Start();
    const int port = s.Port();
    // Sent only after Start has returned, so the number also tells the parent that it may connect.
    if (write(pipeFd[1], &port, sizeof port) != sizeof port) _exit(1);
    // The child waits here until the parent kills it; it must not return into the client code
    // below.
    pause();
    _exit(0);
  }
  int port = 0;
  if (read(pipeFd[0], &port, sizeof port) != sizeof port) return 1;
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::vector<double> all;
  std::atomic<long> requests{0}, failures{0};
  std::vector<std::thread> clients;
  const auto started = Clock_::now();
  for (int i = 0; i < 100; ++i)
    clients.emplace_back([&, i] {
      httplib::Client cl("127.0.0.1", port);
      cl.set_read_timeout(30, 0);
      std::vector<double> mine;
      // Failed requests are timed and counted like the others. A failure is no response at all or
      // a status from 400 up; the shared counter limits the printed ones to the first five of all
      // threads together.
      auto timed = [&](auto&& call) {
        const auto t = Clock_::now();
        auto r = call();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - t).count());
        ++requests;
        if (!r || r->status >= 400) {
          if (failures++ < 5)
            std::fprintf(stderr, "failed: %d %s\n", r ? r->status : -1, r ? r->body.c_str() : "");
        }
        return r;
      };
      std::mt19937 random(static_cast<unsigned>(i));
      // A full round is one new player and three games of five requests, 16 requests in all. The
      // flag is looked at only between games, so a game under way is finished after time is up.
      while (!done) {
        auto p = timed([&] { return cl.Post("/v1/players", "{}", "application/json"); });
        if (!p || p->status != 201) continue;
        const std::string token = nlohmann::json::parse(p->body)["token"];
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        for (int game = 0; game < 3 && !done; ++game) {
          auto t = timed([&] { return cl.Post("/v1/tickets", auth, "{}", "application/json"); });
          if (!t || t->status != 201) continue;
          const nlohmann::json ticket = nlohmann::json::parse(t->body);
          // The form BenchVerifier reads, with the seed of the ticket: seed 42 and a score of 137
          // give "BENCH 42 137".
          const std::string replay =
              "BENCH " + ticket["seed"].get<std::string>() + " " + std::to_string(random() % 600);
          auto r = timed([&] {
            return cl.Post(("/v1/runs?ticket=" + ticket["ticket"].get<std::string>()).c_str(), auth, replay,
                           "application/octet-stream");
          });
          // 202 means taken in but not yet judged, so the request for the run that follows may
          // find it still waiting. Nothing here waits for the verdict.
          if (!r || r->status != 202) continue;
          const std::string run = nlohmann::json::parse(r->body)["run"];
          timed([&] { return cl.Get(("/v1/runs/" + run).c_str()); });
          timed([&] { return cl.Get("/v1/boards/best_players/me?period=day", auth); });
          timed([&] { return cl.Get("/v1/boards/best_players?limit=50"); });
        }
      }
      // Each thread keeps its own times until it ends, so no lock is taken between requests.
      std::lock_guard lock(mutex);
      all.insert(all.end(), mine.begin(), mine.end());
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  done = true;
  for (std::thread& t : clients) t.join();
  // Measured after the joins, so the requests finished after the sleep count with the time they
  // took.
  const double elapsed = std::chrono::duration<double>(Clock_::now() - started).count();
  std::printf("end to end, 100 clients, %.0f s: %.0f requests/s, %ld failed\n", elapsed,
              static_cast<double>(requests) / elapsed, failures.load());
  Report("a request", all);
  // Read while the child is alive, as its entry under /proc has no memory figures once it is
  // killed.
  std::printf("server memory: resident %ld kB, peak %ld kB\n", ResidentKb(child, "VmRSS:"),
              ResidentKb(child, "VmHWM:"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return failures > 0 ? 1 : 0;
}

/// Thread CPU seconds.
double Cpu() {
  timespec t{};
  // This clock counts only the calling thread's work, not its waiting or other threads. Only the
  // difference of two readings on one thread means anything.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int VerifyBench(int games) {
  // Autopilot games of the bundled designer data, recorded by the game.
  char pattern[] = "/tmp/contrail-verify-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::vector<std::string> replays;
  std::vector<double> lengths;
  // The seeds are 1 to games, so the same program plays the same set each time.
  for (int seed = 1; seed <= games; ++seed) {
    const std::string data = dir + "/" + std::to_string(seed);
    const std::string out = Run(std::string(CONTRAIL_BINARY) + " --headless --autopilot --games 1 --seed " +
                                std::to_string(seed) + " --data-dir " + data);
    double survived = 0;
    int coins = 0;
    // The length comes from the line the game prints, not from the replay; it is the x of the fit
    // below.
    std::sscanf(out.c_str(), "game 1: survived %lf s, coins %d", &survived, &coins);
    std::ifstream in(data + "/replays/last.replay", std::ios::binary);
    replays.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    lengths.push_back(survived);
  }
  // The replays are in memory by now, so the files are no longer needed.
  Run("rm -rf " + dir);
  std::unique_ptr<Verifier> verifier = MakeGameVerifier();
  // Warm: every replay once, then timed.
  for (const std::string& r : replays) verifier->Verify(r, 60);
  std::vector<double> cpu;
  double total = 0, seconds = 0;
  int accepted = 0;
  for (const std::string& r : replays) {
    const double t = Cpu();
    accepted += verifier->Verify(r, 60).accepted ? 1 : 0;
    cpu.push_back(Cpu() - t);
  }
  // CPU = a + b * length, by least squares.
  const double n = static_cast<double>(replays.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < cpu.size(); ++i) {
    sx += lengths[i], sy += cpu[i], sxx += lengths[i] * lengths[i], sxy += lengths[i] * cpu[i];
    total += cpu[i], seconds += lengths[i];
  }
  // Games of 10 s and 30 s taking 5 ms and 9 ms give b = (2 * 0.32 - 40 * 0.014) / (2 * 1000 -
  // 1600) = 0.0002 and a = 0.003, printed as 3.00 ms + 0.200 ms. It takes at least two different
  // lengths, or the divisor is 0.
  const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double a = (sy - b * sx) / n;
  std::printf("%d autopilot games, %.0f s of play (longest %.1f s), %d accepted: %.2f ms of CPU each\n",
              games, seconds, *std::max_element(lengths.begin(), lengths.end()), accepted, 1000 * total / n);
  std::printf("CPU per replay = %.2f ms + %.3f ms per second of play\n", 1000 * a, 1000 * b);
  // Read off the fitted line, not measured: with the a and b above, 3 + 60 * 0.2 = 15 ms, or 67
  // replays a second.
  std::printf("a 60 s game: %.1f ms, %.0f replays a second per core\n", 1000 * (a + 60 * b),
              1 / (a + 60 * b));
  std::printf("a 10-minute game: %.1f ms, %.1f replays a second per core\n", 1000 * (a + 600 * b),
              1 / (a + 600 * b));
  // Every core at once, as a server's worker threads run them.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  std::atomic<int> done{0};
  const auto started = Clock_::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // Each thread has a verifier of its own and goes through all the replays, so done ends at
      // threads times games. Building the verifier is part of the wall time.
      std::unique_ptr<Verifier> own = MakeGameVerifier();
      for (const std::string& r : replays) {
        own->Verify(r, 60);
        ++done;
      }
      own->ThreadDone();
    });
  for (std::thread& t : pool) t.join();
  const double wall = std::chrono::duration<double>(Clock_::now() - started).count();
  std::printf("%u threads at once: %.0f replays a second (%.0f a second per thread)\n", threads, done / wall,
              done / wall / threads);
  // Called here for the main thread, which used this verifier, as each pool thread does for its
  // own.
  verifier->ThreadDone();
  return accepted == games ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string db;
  // Takes --db and its value out wherever they stand, so that the command and its number can be
  // read by position.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--db") {
      db = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  if (args.empty()) {
    std::cerr << "usage: contrail_server_bench board N [--db URL] | e2e [SECONDS] [--db URL]\n";
    return 2;
  }
  try {
    // Each figure on a database of its own in the private cluster.
    auto own = [&](const std::string& name) {
      // A given database is used as it is, and no cluster is started.
      if (!db.empty()) return db;
      const std::string base = PrivateDatabase();
      Connection c(base);
      // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, so the catalogue is asked first; a
      // database from an earlier run is kept.
      if (c.Exec("SELECT 1 FROM pg_database WHERE datname = $1", {name}).Rows() == 0)
        c.Exec("CREATE DATABASE " + name);  // a name of this program's own
      // Swaps the name after the last slash: a URL ending in /postgres becomes one ending in /e2e.
      return base.substr(0, base.rfind('/') + 1) + name;
    };
    if (args[0] == "board" && args.size() == 2) {
      const std::int64_t n = std::stoll(args[1]);
      // The size is part of the name, so boards of different sizes lie side by side and can be
      // used again.
      return BoardBench(own("board_" + std::to_string(n)), n);
    }
    // Needs no database, so own is not called and no cluster starts.
    if (args[0] == "verify") return VerifyBench(args.size() > 1 ? std::stoi(args[1]) : 30);
    if (args[0] == "e2e") return EndToEnd(own("e2e"), args.size() > 1 ? std::stod(args[1]) : 20);
  } catch (const std::exception& e) {
    // Failed commands, database errors and arguments that are not numbers end up here, with status
    // 1; a wrong command line gives 2.
    std::cerr << "contrail_server_bench: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: contrail_server_bench board N [--db URL] | e2e [SECONDS] [--db URL]\n";
  return 2;
}
