// SPDX-License-Identifier: MIT
#pragma once
/// contrail-server's HTTP side and its verification workers, over one
/// database. Runs in its own threads until Stop.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/clock.h"
#include "server/config.h"
#include "server/db.h"
#include "server/metrics.h"
#include "server/rate_limit.h"
#include "server/store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace contrail::server {

class Verifier;
class VerifyWorkers;

class Server {
 public:
  Server(const Config& config, Verifier& verifier);
  ~Server();

  /// Applies the migrations, binds the address (port 0: any free one) and
  /// starts answering and verifying. Throws std::runtime_error when it cannot.
  void Start();
  /// Stops taking requests, answers those in flight, ends the workers after
  /// the verification in hand. Runs waiting stay in the database.
  void Stop();
  /// The port bound (useful after port 0).
  int Port() const { return port_; }
  Clock& GetClock() { return clock_; }

 private:
  void Routes();
  void Answer(const std::string& route, const httplib::Request& req, httplib::Response& res,
              const std::function<void(Connection&)>& body);
  std::string Player(Connection& c, const httplib::Request& req);

  Config config_;
  Verifier& verifier_;
  Clock clock_;
  Metrics metrics_;
  Pool pool_;
  RateLimiter byPlayer_;
  RateLimiter byAddress_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<VerifyWorkers> workers_;
  std::thread listener_;
  int port_ = 0;
  bool stopped_ = true;
};

/// Applies the migrations on `url`; throws std::runtime_error naming the problem.
void PrepareDatabase(const std::string& url);

}  // namespace contrail::server
