// SPDX-License-Identifier: MIT
#include "server/config.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace contrail::server {

// Builds the server's configuration from the command line and the environment, and decides whether
// the process runs or exits. CLI11 writes most values straight into the Config fields, whose
// initial values serve as the defaults; the listen address goes through a string that ParseListen
// splits after parsing. Number ranges are checked by the options themselves, the address and the
// database URL afterwards. `run` turns true only at the very end, so a caller must look at it
// before using `config`.
bool ParseListen(const std::string& text, std::string& host, int& port, std::string& problem) {
  // The last colon separates the port, so colons inside an IPv6 host stay with the host:
  // [::1]:8080 splits into [::1] and 8080, and the brackets are then removed.
  const size_t colon = text.rfind(':');
  problem = "expected HOST:PORT (such as 127.0.0.1:8080), not '" + text.substr(0, 40) + "'";
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string h = text.substr(0, colon);
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  const std::string p = text.substr(colon + 1);
  // Five digits at most fit an int, so std::stoi cannot overflow; 65536 to 99999 are refused after
  // it.
  if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(p);
  if (n > 65535) return false;
  // `host` and `port` are written only on success, so a refused text leaves the caller's values as
  // they were; `problem` is filled either way.
  host = h;
  port = n;
  return true;
}

ParsedConfig ParseConfig(int argc, char** argv) {
  ParsedConfig out;
  Config& c = out.config;
  CLI::App app{
      "contrail-server: Contrail's online game services (players, verified runs, boards) on PostgreSQL.\n"
      "Every option can also be set by the environment variable named beside it."};
  app.set_version_flag("--version", CONTRAIL_VERSION);
  // Joined from the Config fields so that --help shows the default address and an unset option
  // parses back to the same values.
  std::string listen = c.listenHost + ":" + std::to_string(c.listenPort);
  app.add_option("--listen", listen, "Address to answer HTTP on, HOST:PORT")
      ->envname("CONTRAIL_SERVER_LISTEN")
      ->capture_default_str();
  app.add_option("--db", c.db, "PostgreSQL URL, postgresql://USER@HOST:PORT/DB")
      ->envname("CONTRAIL_SERVER_DB");
  app.add_option("--workers", c.workers,
                 "Verification threads in this process (0: only --worker processes verify)")
      ->envname("CONTRAIL_SERVER_WORKERS")
      ->check(CLI::Range(0, 256))
      ->capture_default_str();
  app.add_flag("--worker", c.workerOnly,
               "Verify runs only, with no HTTP (as many as --workers, at least one)")
      ->envname("CONTRAIL_SERVER_WORKER");
  app.add_option("--rate-player", c.ratePlayer, "Calls a minute one player may make (0: no limit)")
      ->envname("CONTRAIL_SERVER_RATE_PLAYER")
      ->check(CLI::Range(0.0, 1e9))
      ->capture_default_str();
  app.add_option("--rate-address", c.rateAddress, "Calls a minute one address may make (0: no limit)")
      ->envname("CONTRAIL_SERVER_RATE_ADDRESS")
      ->check(CLI::Range(0.0, 1e9))
      ->capture_default_str();
  app.add_option("--queue-limit", c.queueLimit, "Runs waiting for verification before posts answer 503")
      ->envname("CONTRAIL_SERVER_QUEUE_LIMIT")
      ->check(CLI::Range(1LL, 100000000LL))
      ->capture_default_str();
  app.add_option("--http-threads", c.httpThreads, "Threads answering HTTP requests")
      ->envname("CONTRAIL_SERVER_HTTP_THREADS")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_option("--db-connections", c.dbConnections, "Database connections the HTTP threads share")
      ->envname("CONTRAIL_SERVER_DB_CONNECTIONS")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_option("--verify-cpu-seconds", c.verifyCpuSeconds, "CPU time one replay's verification may take")
      ->envname("CONTRAIL_SERVER_VERIFY_CPU_SECONDS")
      ->check(CLI::Range(0.01, 3600.0))
      ->capture_default_str();
  app.add_option("--read-timeout", c.readTimeoutSeconds,
                 "Seconds a request may pause while sending, and an idle connection may stay open")
      ->envname("CONTRAIL_SERVER_READ_TIMEOUT")
      ->check(CLI::Range(1, 300))
      ->capture_default_str();
  app.add_option("--keep-rejected-days", c.retention.rejectedDays,
                 "Days a rejected run's replay is kept after its verification (admin prune-replays)")
      ->envname("CONTRAIL_SERVER_KEEP_REJECTED_DAYS")
      ->check(CLI::Range(1, 36500))
      ->capture_default_str();
  app.add_option("--keep-unranked-days", c.retention.unrankedDays,
                 "Days the replay of an accepted run on no board is kept after its verification "
                 "(admin prune-replays)")
      ->envname("CONTRAIL_SERVER_KEEP_UNRANKED_DAYS")
      ->check(CLI::Range(1, 36500))
      ->capture_default_str();
  CLI::App* admin = app.add_subcommand("admin",
                                       "An operator's command: hide-player ID, unhide-player ID, hide-run "
                                       "ID, unhide-run ID, rejections [COUNT], prune-replays");
  // Required, so a bare `admin` fails in parsing and never reaches RunAdmin.
  admin->add_option("args", c.adminArgs, "The command and its arguments")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error text and returns 0 for the first two; CLI11's
    // various error codes all become 2.
    out.exitStatus = app.exit(e) == 0 ? 0 : 2;
    return out;
  }
  c.admin = admin->parsed();
  // Returns a copy of `out` with `run` still false, so the caller exits with status 2.
  auto fail = [&](const std::string& message) {
    std::cerr << "contrail-server: " << message << "\n";
    out.exitStatus = 2;
    return out;
  };
  std::string problem;
  if (!ParseListen(listen, c.listenHost, c.listenPort, problem)) return fail("--listen: " + problem);
  // This and the URL check apply to admin commands as well, since they work on the same database.
  if (c.db.empty()) return fail("--db (or CONTRAIL_SERVER_DB): the PostgreSQL URL is needed");
  if (c.db.rfind("postgresql://", 0) != 0 && c.db.rfind("postgres://", 0) != 0)
    return fail("--db: expected a postgresql:// URL");
  // Zero workers suits a server that leaves verification to other processes, but a worker-only
  // process would have nothing to do, so it gets one thread.
  if (c.workerOnly && c.workers == 0) c.workers = 1;
  out.run = true;
  return out;
}

}  // namespace contrail::server
