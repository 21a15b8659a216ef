// SPDX-License-Identifier: MIT
// The game online: `contrail --headless --server URL` with `online on` plays
// from a ticket of the server's and posts the replay, which the server
// accepts with the headless game's own score; a kill while posting loses no
// run and posts none twice; and a server that answers badly leaves the game
// playable with the run still queued.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/online_service.h"
#include "app/replay_format.h"
#include "content/string_tables.h"
#include "engine/runtime.h"
#include "engine/strings.h"
#include "server/game_verifier.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

/// A game from Play to the menu, online between: opt in, let the tickets
/// come, play two seconds, quit to the menu (the game ends for good), post.
constexpr const char* kOnlineGame =
    "online on\nonline wait 10\nwait 0.5\nclick AcceptPolicyButton\nwait 0.5\nclick PlayButton\nwait 2\n"
    "click PauseButton\nwait 0.5\nclick QuitToMenuButton\n";

/// Runs the game headless on `dataDir` with `script`; its exit status.
int RunGame(const std::string& server, const fs::path& dataDir, const std::string& script,
            std::string* trace = nullptr) {
  const fs::path scriptFile = dataDir.parent_path() / (dataDir.filename().string() + ".script");
  const fs::path traceFile = dataDir.parent_path() / (dataDir.filename().string() + ".trace");
  std::ofstream(scriptFile) << script;
  const std::string command = std::string(CONTRAIL_BINARY) + " --headless --server " + server +
                              " --data-dir " + dataDir.string() + " --script " + scriptFile.string() +
                              " --trace " + traceFile.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  if (trace) {
    std::ifstream in(traceFile);
    trace->assign(std::istreambuf_iterator<char>(in), {});
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

size_t FilesIn(const fs::path& dir) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

/// The survive time of a replay, in whole seconds.
int Score(const std::string& bytes) {
  app::ParsedReplay replay;
  std::string error;
  EXPECT_TRUE(app::ParseReplay(bytes, replay, error)) << error;
  return static_cast<int>(std::floor(replay.Header().result.surviveSeconds));
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

/// The survive time of the data folder's last game.
int LastScore(const fs::path& dataDir) { return Score(ReadAll(dataDir / "replays" / "last.replay")); }

class OnlineGameTest : public GameServerTest {
 protected:
  void SetUp() override {
    StartServer();
    url_ = "http://127.0.0.1:" + std::to_string(server_->Port());
  }
  /// The board of all time once it holds `players` (a few seconds at most).
  nlohmann::json Board(size_t players) {
    nlohmann::json board;
    for (int i = 0; i < 100; ++i) {
      board = api_->Call("GET", "/v1/boards/best_players?period=all").body;
      if (board.value("total", 0) >= static_cast<int>(players)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return board;
  }
  std::string url_;
  TempFolder folder_{"online"};
};

TEST_F(OnlineGameTest, AGameFromATicketIsPostedAndAcceptedWithItsScore) {
  const fs::path data = folder_.Path() / "data";
  std::string trace;
  ASSERT_EQ(RunGame(url_, data, std::string(kOnlineGame) + "online wait 10\n", &trace), 0);
  const nlohmann::json board = Board(1);
  ASSERT_EQ(board.value("total", 0), 1) << board;
  const nlohmann::json run = api_->WaitVerified(board["entries"][0]["run"]);
  EXPECT_EQ(run["status"], "accepted") << run;
  EXPECT_EQ(run["score"], LastScore(data));
  EXPECT_EQ(FilesIn(data / "online" / "outbox"), 0u);
  // Its place on today's board came back once verified: the only player, first.
  EXPECT_NE(trace.find("the run is verified: #1 today \u00b7 top 100%"), std::string::npos);

  // The player's token is the player's alone, and in no trace.
  fs::path playerFile;
  for (const auto& e : fs::directory_iterator(data / "online"))
    if (e.path().filename().string().rfind("player-", 0) == 0) playerFile = e.path();
  ASSERT_FALSE(playerFile.empty());
  struct stat st {};
  ASSERT_EQ(::stat(playerFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(playerFile);
  const nlohmann::json player = nlohmann::json::parse(in);
  EXPECT_EQ(trace.find(player["token"].get<std::string>()), std::string::npos);

  // Its game's seed was the ticket's, not the run's own (seed 1).
  EXPECT_EQ(trace.find(R"("ev":"game","n":1,"seed":"1")"), std::string::npos) << trace.substr(0, 400);
}

TEST_F(OnlineGameTest, OffByDefaultNothingIsSent) {
  const fs::path data = folder_.Path() / "data";
  ASSERT_EQ(RunGame(url_, data,
                    "online wait 1\nwait 0.5\nclick AcceptPolicyButton\nclick PlayButton\nwait 2\nclick "
                    "PauseButton\nwait 0.5\nclick QuitToMenuButton\nonline wait 1\n"),
            0);
  EXPECT_FALSE(fs::exists(data / "online" / "outbox") && FilesIn(data / "online" / "outbox") > 0);
  const Reply board = api_->Call("GET", "/v1/boards/best_players?period=all");
  EXPECT_EQ(board.body.value("total", -1), 0);
  for (const auto& e : fs::directory_iterator(data / "online"))
    EXPECT_NE(e.path().filename().string().rfind("player-", 0), 0u) << "a player was made";
}

TEST_F(OnlineGameTest, AKillWhilePostingLosesNoRunAndPostsNoneTwice) {
  const fs::path data = folder_.Path() / "data";
  // The run is queued and its post sent at the next frame; the kill comes
  // with it in flight.
  EXPECT_EQ(RunGame(url_, data, std::string(kOnlineGame) + "frames 1\nkill\n"), 128 + SIGKILL);
  // Queued whole before it went: the answer, if one came, was never taken.
  ASSERT_EQ(FilesIn(data / "online" / "outbox"), 1u);
  const std::string queued = ReadAll(fs::directory_iterator(data / "online" / "outbox")->path());
  size_t body = 0;
  for (int line = 0; line < 4; ++line) body = queued.find('\n', body) + 1;
  const int score = Score(queued.substr(body));
  // The next run posts it again (or learns the server has it) and is done.
  ASSERT_EQ(RunGame(url_, data, "online wait 10\nonline wait 10\n"), 0);
  EXPECT_EQ(FilesIn(data / "online" / "outbox"), 0u);
  const nlohmann::json board = Board(1);
  ASSERT_EQ(board.value("total", 0), 1) << board;
  const nlohmann::json run = api_->WaitVerified(board["entries"][0]["run"]);
  EXPECT_EQ(run["status"], "accepted") << run;
  EXPECT_EQ(run["score"], score);
}

TEST(WorldRankTextTest, RanksReadAsThePopupShowsThem) {
  engine::Runtime::Options quiet;
  quiet.consoleLog = false;
  engine::Runtime rt(quiet);
  content::UseBundledStrings(rt.GetStrings());
  EXPECT_EQ(app::WorldRankText(1234, 88), "#1,234 today \u00b7 top 12%");
  EXPECT_EQ(app::WorldRankText(1, 0), "#1 today \u00b7 top 100%");
  EXPECT_EQ(app::WorldRankText(1234567, 99.9), "#1,234,567 today \u00b7 top 1%");
  EXPECT_EQ(app::WorldRankText(12, 50, "online.rank_week"), "#12 this week \u00b7 top 50%");
  // In German the rank is grouped as German writes numbers.
  std::string why;
  ASSERT_TRUE(rt.GetStrings().Choose("de", why)) << why;
  EXPECT_NE(app::WorldRankText(1234, 88).find("1.234"), std::string::npos);
}

/// A stand-in server: players and tickets as the contract has them, and
/// every posted run answered with `answer`.
class FakeServer {
 public:
  explicit FakeServer(std::function<void(httplib::Response&)> answer) : answer_(std::move(answer)) {
    server_.Post("/v1/players", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content(R"({"player":"p1","token":"fake-token-0123456789","name":"Pilot 1"})",
                      "application/json");
    });
    server_.Post("/v1/tickets", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content(R"({"ticket":"t)" + std::to_string(++tickets_) +
                          R"(","seed":"987654321","expires":"2027-01-05T00:00:00.000Z"})",
                      "application/json");
    });
    server_.Post("/v1/runs", [this](const httplib::Request&, httplib::Response& res) {
      ++posts_;
      answer_(res);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakeServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Posts() const { return posts_; }

 private:
  std::function<void(httplib::Response&)> answer_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> tickets_{0};
  std::atomic<int> posts_{0};
};

TEST(OnlineBadServerTest, EveryBadAnswerLeavesTheGamePlayableAndTheRunKept) {
  auto json = [](int status, const std::string& body, const char* retryAfter = nullptr) {
    return [=](httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
      if (retryAfter) res.set_header("Retry-After", retryAfter);
    };
  };
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    size_t queued;   // runs left in the outbox
    size_t refused;  // runs set aside as refused for good
  };
  const std::vector<Case> cases = {
      {"garbage", json(202, "<html>not json"), 1, 0},
      {"server error", json(500, "oops"), 1, 0},
      {"busy", json(503, R"({"error":"busy","message":"later"})", "1"), 1, 0},
      {"rate limited", json(429, R"({"error":"rate_limited","message":"slow down"})", "2"), 1, 0},
      {"huge", json(202, std::string(2u << 20, ' ')), 1, 0},
      {"truncated",
       [](httplib::Response& res) {
         res.status = 202;
         res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
           sink.write(R"({"run":"r1",)", 11);
           return false;  // the connection ends mid-answer
         });
       },
       1, 0},
      {"already taken", json(409, R"({"error":"ticket_used","message":"used"})"), 0, 0},
      {"refused for good", json(422, R"({"error":"seed_mismatch","message":"no"})"), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer fake(c.answer);
    TempFolder folder("online-bad");
    const fs::path data = folder.Path() / "data";
    // The menu still works after the answer: the game plays on.
    EXPECT_EQ(RunGame(fake.Url(), data,
                      std::string(kOnlineGame) + "online wait 5\nwait 0.5\nclick PlayButton\nwait 1\n"),
              0);
    EXPECT_GE(fake.Posts(), 1);
    EXPECT_EQ(FilesIn(data / "online" / "outbox"), c.queued);
    EXPECT_EQ(FilesIn(data / "online" / "refused"), c.refused);
  }
}

}  // namespace
}  // namespace contrail::test
