// SPDX-License-Identifier: MIT
// Hostile and heavy callers: broken requests, slow senders, rate limits, a
// full verification queue, and a server stopped with SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server/db.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

/// A raw connection to the server, to send what no client library would.
class RawSocket {
 public:
  explicit RawSocket(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "cannot connect";
    timeval t{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~RawSocket() { close(fd_); }
  void Send(const std::string& s) {
    ASSERT_EQ(send(fd_, s.data(), s.size(), MSG_NOSIGNAL), (ssize_t)s.size());
  }
  /// Everything until the server closes (or 10 s pass).
  std::string ReadAll() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      out.append(buffer, static_cast<size_t>(n));
    return out;
  }

 private:
  int fd_ = -1;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HostileTest, BrokenRequestsGetTheirErrorAndTheServerGoesOn) {
  TestServer server;
  server.Start();
  Api api(server.Port());
  {
    // A body shorter than its Content-Length claims, then nothing: the read
    // times out and the connection is closed.
    RawSocket s(server.Port());
    s.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{}");
    // Meanwhile the server answers others.
    EXPECT_EQ(api.Call("GET", "/healthz").status, 200);
    const auto started = std::chrono::steady_clock::now();
    const std::string answer = s.ReadAll();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_NE(answer.find("HTTP/1.1 400"), std::string::npos) << answer;
  }
  {
    // A body longer than it claims: the rest is no request, and the
    // connection is closed after the first answer.
    RawSocket s(server.Port());
    s.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}garbage\r\n\r\n");
    const std::string answer = s.ReadAll();
    EXPECT_EQ(Count(answer, "HTTP/1.1 "), 1u) << answer;
    EXPECT_EQ(Count(answer, "HTTP/1.1 201"), 1u) << answer;
  }
  {
    // A compressed body could expand past every limit: refused unread.
    RawSocket s(server.Port());
    s.Send(
        "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n"
        "Connection: close\r\n\r\n{}");
    EXPECT_NE(s.ReadAll().find("HTTP/1.1 400"), std::string::npos);
  }
  {
    // A claimed length past the limit is refused before the body comes.
    RawSocket s(server.Port());
    s.Send(
        "POST /v1/runs?ticket=a.b HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\nConnection: "
        "close\r\n\r\n");
    EXPECT_NE(s.ReadAll().find("HTTP/1.1 413"), std::string::npos);
  }
  {
    // Headers that never end.
    RawSocket s(server.Port());
    s.Send("GET /healthz HTTP/1.1\r\nX-Long: " + std::string(20000, 'a'));
    const std::string answer = s.ReadAll();
    EXPECT_EQ(answer.find("200 OK"), std::string::npos);
  }
  EXPECT_EQ(api.Call("GET", "/healthz").status, 200);
}

TEST(HostileTest, TooManyCallsArePutOffWithRetryAfter) {
  TestServer server;
  server.GetConfig().ratePlayer = 60;    // bursts of 12
  server.GetConfig().rateAddress = 300;  // bursts of 60
  server.Start();
  Api api(server.Port());
  const std::string token = api.NewPlayer()["token"];
  int allowed = 0;
  Reply limited;
  for (int i = 0; i < 20 && limited.status != 429; ++i) {
    const Reply r = api.Call("GET", "/v1/players/me", "", token);
    if (r.status == 200)
      ++allowed;
    else
      limited = r;
  }
  EXPECT_EQ(allowed, 12);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.body["error"], "rate_limited");
  EXPECT_GE(std::stoi(limited.Header("Retry-After")), 1);
  // Another player is not held back by the first; the address is, past its own bound.
  const std::string other = api.NewPlayer()["token"];
  EXPECT_EQ(api.Call("GET", "/v1/players/me", "", other).status, 200);
  Reply byAddress;
  for (int i = 0; i < 80 && byAddress.status != 429; ++i)
    byAddress = api.Call("GET", "/v1/boards/best_players");
  EXPECT_EQ(byAddress.status, 429);
  EXPECT_FALSE(byAddress.Header("Retry-After").empty());
}

TEST(HostileTest, AFullQueueAnswersBusyAndDropsNothing) {
  TestServer server(0);
  server.GetConfig().queueLimit = 2;
  server.Start();
  Api api(server.Port());
  const std::string token = api.NewPlayer()["token"];
  std::vector<std::string> runs;
  std::string held;
  FakeReplay replay;
  for (int i = 0; i < 3; ++i) {
    const nlohmann::json t = api.NewTicket(token);
    replay.seed = std::stoull(t["seed"].get<std::string>());
    const Reply r = api.PostRun(token, t["ticket"], replay.Bytes());
    if (i < 2) {
      ASSERT_EQ(r.status, 202) << r.raw;
      runs.push_back(r.body["run"]);
    } else {
      EXPECT_EQ(r.status, 503) << r.raw;
      EXPECT_EQ(r.body["error"], "busy");
      EXPECT_FALSE(r.Header("Retry-After").empty());
      held = t["ticket"];
    }
  }
  // Workers come; everything accepted is verified, and the refused post's
  // ticket is still good.
  server.Stop();
  TestServer again(1, server.Db());
  again.Start();
  Api api2(again.Port());
  for (const std::string& run : runs) EXPECT_EQ(api2.WaitVerified(run)["status"], "accepted");
  EXPECT_EQ(api2.PostRun(token, held, replay.Bytes()).status, 202);
}

TEST(HostileTest, SigtermAnswersWhatIsInFlightAndLeavesWaitingRunsQueued) {
  const std::string db = PgCluster::Get().NewDatabase();
  const int port = FreePort();
  ChildServer child({"--db", db, "--listen", "127.0.0.1:" + std::to_string(port), "--workers", "1",
                     "--rate-player", "0", "--rate-address", "0"},
                    port);
  Api api(port);
  const std::string token = api.NewPlayer()["token"];
  FakeReplay slow;
  slow.sleepMs = 300;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(api.PostPlayed(token, slow).status, 202);
  child.Kill(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  server::Connection c(db);
  const server::Result r = c.Exec(
      "SELECT (SELECT count(*) FROM runs WHERE status = 'accepted'), (SELECT count(*) FROM runs WHERE status "
      "= "
      "'pending'), (SELECT count(*) FROM verify_queue)");
  EXPECT_EQ(r.Int(0, 0) + r.Int(0, 1), 5);
  EXPECT_EQ(r.Int(0, 1), r.Int(0, 2));
  EXPECT_GE(r.Int(0, 1), 1);
}

TEST(HostileTest, DeletingAPlayerLeavesNothingOfTheirs) {
  TestServer server;
  server.Start();
  Api api(server.Port());
  const nlohmann::json p = api.NewPlayer();
  const std::string token = p["token"];
  FakeReplay replay;
  std::vector<std::string> runs;
  for (int i = 0; i < 2; ++i) runs.push_back(api.PostPlayed(token, replay).body["run"]);
  api.WaitVerified(runs[0]);
  api.NewTicket(token);
  ASSERT_EQ(api.Call("DELETE", "/v1/players/me", "", token).status, 204);
  server::Connection c(server.Db());
  for (const char* table :
       {"players", "tickets", "runs", "replays", "verify_queue", "board_entries", "board_counts"})
    EXPECT_EQ(c.Exec(std::string("SELECT count(*) FROM ") + table).Int(0, 0), 0) << table;
  EXPECT_EQ(api.Call("GET", "/v1/runs/" + runs[0]).status, 404);
  EXPECT_EQ(api.Call("GET", "/v1/boards/best_players").body["total"], 0);
}

}  // namespace
}  // namespace contrail::test
