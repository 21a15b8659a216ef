// SPDX-License-Identifier: MIT
#pragma once
/// The server's tests run against a real PostgreSQL: one private cluster for
/// the test program (scripts/pg-cluster, in a temporary folder, on a free
/// port of 127.0.0.1), a fresh database for each test, and the server in the
/// test's own process or as a child process of this program.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/config.h"
#include "server/fake_verifier.h"
#include "server/game_verifier.h"
#include "server/server.h"
#include "support/temp_folder.h"

namespace contrail::test {

class PgCluster {
 public:
  /// The program's one cluster, started at first use and stopped at exit.
  static PgCluster& Get();
  ~PgCluster();
  /// A new empty database; its URL.
  std::string NewDatabase();
  void Stop();
  /// Stops it as a crash would: what is not yet in its log on disk is lost.
  void Crash();
  void Start();

 private:
  PgCluster();
  TempFolder folder_{"pg"};
  std::string url_;
  int databases_ = 0;
};

/// One call's answer.
struct Reply {
  int status = 0;
  nlohmann::json body;
  std::string raw;
  httplib::Headers headers;
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

/// An HTTP client of the contract on 127.0.0.1:port.
class Api {
 public:
  explicit Api(int port);
  Reply Call(const std::string& method, const std::string& path, const std::string& body = "",
             const std::string& token = "", const std::string& type = "application/json");
  /// A new player: {player, token, name}.
  nlohmann::json NewPlayer();
  nlohmann::json NewTicket(const std::string& token);
  /// Posts `replay` with `ticket`.
  Reply PostRun(const std::string& token, const std::string& ticket, const std::string& replay);
  /// Takes a ticket and posts `replay` as played from its seed.
  Reply PostPlayed(const std::string& token, FakeReplay replay);
  /// Waits (a few seconds at most) until the run is no longer pending.
  nlohmann::json WaitVerified(const std::string& run);

 private:
  int port_;
  httplib::Client client_;
};

/// A server in this process on a fresh database, with the fake verifier.
class TestServer {
 public:
  /// `verifier`: the game's own (it outlives the server) instead of the stand-in.
  explicit TestServer(int workers = 1, std::string db = "", server::Verifier* verifier = nullptr);
  ~TestServer();
  server::Config& GetConfig() { return config_; }
  void Start();
  void Stop();
  int Port() const { return server_->Port(); }
  const std::string& Db() const { return config_.db; }
  server::Server& Get() { return *server_; }

 private:
  server::Config config_;
  FakeVerifier fake_;
  server::Verifier* verifier_;
  std::unique_ptr<server::Server> server_;
};

/// This test program run as a server or worker process (`--serve` and the
/// server's own options) with the fake verifier; killed or stopped by the test.
class ChildServer {
 public:
  ChildServer(const std::vector<std::string>& args, int port);
  ~ChildServer();
  void Kill(int signal);
  /// Waits for the end; the exit status (or 128 + signal).
  int Wait();
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_;
};

/// Tests of a server that verifies with the game's own re-simulation. The
/// suite shares one verifier: building the game is the slow part.
class GameServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { verifier_ = server::MakeGameVerifier().release(); }
  static void TearDownTestSuite() {
    delete verifier_;
    verifier_ = nullptr;
  }
  /// Starts a server of two workers, with a CPU budget no game of the tests
  /// comes near, and a client of it.
  void StartServer() {
    server_ = std::make_unique<TestServer>(2, "", verifier_);
    server_->GetConfig().verifyCpuSeconds = 30;
    server_->Start();
    api_ = std::make_unique<Api>(server_->Port());
  }

  static inline server::Verifier* verifier_ = nullptr;
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<Api> api_;
};

/// A free port of 127.0.0.1 at this moment.
int FreePort();
/// The main of `--serve`: returns the exit status.
int ServeMain(int argc, char** argv);

}  // namespace contrail::test
