// SPDX-License-Identifier: MIT
#pragma once
// A small stand-in for the online services on 127.0.0.1 (a port of its own),
// for tests that play the real game's online screens in-process.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace contrail::test {

/// Players, names, tickets, runs and a board of 12 players (the player third
/// once a run is in), as the contract has them.
class StandInServer {
 public:
  // Registers the routes, binds, then listens on a thread of its own, and returns once the server
  // reports that it runs, so Url() can be used straight away. The handlers run on the server's
  // threads and hold `this`, hence the atomics and the mutex.
  StandInServer() {
    // The handlers take a copy of this helper with [=]: it is a local of the constructor, and they
    // outlive that.
    auto json = [](httplib::Response& res, int status, const std::string& body) {
      res.status = status;
      res.set_content(body, "application/json");
    };
    // Counts a request before a route is looked up, so one that matches no route counts too;
    // Unhandled lets the routing go on.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++requests_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Post("/v1/players", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 201, R"({"player":"me","token":"secret-token-0123456789","name":"Pilot 4821"})");
    });
    server_.Put("/v1/players/me/name", [=, this](const httplib::Request& req, httplib::Response& res) {
      // With exceptions off, malformed JSON gives a discarded value, which is no object: the name
      // is then empty and gets the 200 answer.
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      const std::string name = body.is_object() ? body.value("name", "") : "";
      if (name == "ACE")
        json(res, 409, R"({"error":"name_taken","message":"taken"})");
      else
        json(res, 200, nlohmann::json{{"name", name}}.dump());
    });
    server_.Delete("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
      // The flag follows the latest request: a delete with another token after a good one turns it
      // back to false.
      erased_ = req.get_header_value("Authorization") == "Bearer secret-token-0123456789";
      res.status = erased_ ? 204 : 401;
    });
    server_.Post("/v1/tickets", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 201,
           R"({"ticket":"t)" + std::to_string(++tickets_) +
               R"(","seed":"4242","expires":"2027-01-05T00:00:00.000Z"})");
    });
    server_.Post("/v1/runs", [=, this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the delay, so a test can see that a run has arrived while its answer is
      // still held back.
      ++posts_;
      // Sleeps before taking the lock, so a slow answer does not block a replay download
      // meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(postDelayMs_.load()));
      std::lock_guard<std::mutex> lock(mutex_);
      replay_ = req.body;
      json(res, 202, R"({"run":"r1","status":"pending"})");
    });
    server_.Get("/v1/runs/r1", [=, this](const httplib::Request&, httplib::Response& res) {
      // Accepted at the first poll, whether or not a run was posted.
      json(res, 200,
           R"({"run":"r1","player":"me","name":"Pilot 4821","status":"accepted","reason":null,)"
           R"("score":12,"coins":0})");
    });
    server_.Get("/v1/runs/r1/replay", [this](const httplib::Request&, httplib::Response& res) {
      // An upload may be writing the body on another thread. Before the first upload the answer is
      // an empty body.
      std::lock_guard<std::mutex> lock(mutex_);
      res.status = 200;
      res.set_content(replay_, "application/octet-stream");
    });
    server_.Get("/v1/boards/best_players", [=, this](const httplib::Request& req, httplib::Response& res) {
      const int offset = std::stoi(req.has_param("offset") ? req.get_param_value("offset") : "0");
      nlohmann::json entries = nlohmann::json::array();
      // Pages of up to 8 ranks: offset 0 gives 1 to 8, offset 8 gives 9 to 12, offset 12 an empty
      // list.
      for (int rank = offset + 1; rank <= std::min(12, offset + 8); ++rank)
        entries.push_back({{"rank", rank},
                           {"player", rank == 3 ? "me" : "p" + std::to_string(rank)},
                           {"name", "Pilot " + std::to_string(rank)},
                           {"score", 100 - rank},
                           {"run", "r1"}});
      json(res, 200,
           nlohmann::json{{"period", req.get_param_value("period")}, {"total", 12}, {"entries", entries}}
               .dump());
    });
    server_.Get("/v1/boards/best_players/me", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 200,
           R"({"period":"day","total":12,"rank":3,"percentile":75,"entries":[)"
           R"({"rank":2,"player":"p2","name":"Pilot 2","score":98,"run":"r1"},)"
           R"({"rank":3,"player":"me","name":"Pilot 4821","score":12,"run":"r1"}]})");
    });
    // Bound before the thread starts, so port_ is set before anything can read it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~StandInServer() {
    // Makes listen_after_bind return; without it the join below would wait forever, and without
    // the join the thread's destructor would end the process.
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Requests() const { return requests_; }
  bool Erased() const { return erased_; }
  int Posts() const { return posts_; }
  /// Runs are answered this late.
  void SetPostDelay(int ms) { postDelayMs_ = ms; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> tickets_{0};
  std::atomic<bool> erased_{false};
  std::atomic<int> posts_{0};
  std::atomic<int> postDelayMs_{0};
  // Guards replay_, the body of the latest run posted.
  std::mutex mutex_;
  std::string replay_;
};

}  // namespace contrail::test
