// SPDX-License-Identifier: MIT
#pragma once
/// The server's configuration: every flag can also come from an environment
/// variable (`contrail-server --help` lists both).

#include <string>
#include <vector>

#include "server/retention.h"

namespace contrail::server {

struct Config {
  std::string listenHost = "127.0.0.1";
  int listenPort = 8080;
  std::string db;
  /// Verification threads in this process (0: separate --worker processes verify).
  int workers = 2;
  /// Runs as a verification worker only, without HTTP.
  bool workerOnly = false;
  double ratePlayer = 120;
  double rateAddress = 600;
  long long queueLimit = 10000;
  int httpThreads = 32;
  int dbConnections = 16;
  double verifyCpuSeconds = 10;
  /// A request whose next bytes take longer is cut off; an idle connection
  /// is closed after as long.
  int readTimeoutSeconds = 5;
  /// How long `admin prune-replays` keeps the replays of runs on no board.
  ReplayRetention retention;
  /// `admin ARGS...`: an operator's command instead of the server.
  bool admin = false;
  std::vector<std::string> adminArgs;
};

/// What parsing decided: run with `config`, or exit with `exitStatus`
/// (0 after --help, 2 for bad configuration, the message already printed).
struct ParsedConfig {
  Config config;
  bool run = false;
  int exitStatus = 0;
};
ParsedConfig ParseConfig(int argc, char** argv);

/// Splits HOST:PORT; false with `problem` when it is not one.
bool ParseListen(const std::string& text, std::string& host, int& port, std::string& problem);

}  // namespace contrail::server
