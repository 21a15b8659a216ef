// SPDX-License-Identifier: MIT
// The online scores as the player sees them, on the real game in-process
// against a small stand-in server on 127.0.0.1: the question after the first
// game over, the rank on the popup of a game lost for good, the name with its
// refusals in words, the world board's tabs, paging and Watch, and the
// erasure, after which nothing more is sent. Without an address none of it
// exists.
#include "app/online_screens.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/application.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "sdk/local_game_services.h"
#include "sdk/simulated_ad_network.h"
#include "services/gpgs_ids.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

/// Players, names, tickets, runs and a board of 12 players (the player third
/// once a run is in), as the contract has them.
class StandInServer {
 public:
  StandInServer() {
    auto json = [](httplib::Response& res, int status, const std::string& body) {
      res.status = status;
      res.set_content(body, "application/json");
    };
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++requests_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Post("/v1/players", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 201, R"({"player":"me","token":"secret-token-0123456789","name":"Pilot 4821"})");
    });
    server_.Put("/v1/players/me/name", [=, this](const httplib::Request& req, httplib::Response& res) {
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      const std::string name = body.is_object() ? body.value("name", "") : "";
      if (name == "ACE")
        json(res, 409, R"({"error":"name_taken","message":"taken"})");
      else
        json(res, 200, nlohmann::json{{"name", name}}.dump());
    });
    server_.Delete("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
      erased_ = req.get_header_value("Authorization") == "Bearer secret-token-0123456789";
      res.status = erased_ ? 204 : 401;
    });
    server_.Post("/v1/tickets", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 201,
           R"({"ticket":"t)" + std::to_string(++tickets_) +
               R"(","seed":"4242","expires":"2027-01-05T00:00:00.000Z"})");
    });
    server_.Post("/v1/runs", [=, this](const httplib::Request& req, httplib::Response& res) {
      ++posts_;
      std::this_thread::sleep_for(std::chrono::milliseconds(postDelayMs_.load()));
      std::lock_guard<std::mutex> lock(mutex_);
      replay_ = req.body;
      json(res, 202, R"({"run":"r1","status":"pending"})");
    });
    server_.Get("/v1/runs/r1", [=, this](const httplib::Request&, httplib::Response& res) {
      json(res, 200,
           R"({"run":"r1","player":"me","name":"Pilot 4821","status":"accepted","reason":null,)"
           R"("score":12,"coins":0})");
    });
    server_.Get("/v1/runs/r1/replay", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.status = 200;
      res.set_content(replay_, "application/octet-stream");
    });
    server_.Get("/v1/boards/best_players", [=, this](const httplib::Request& req, httplib::Response& res) {
      const int offset = std::stoi(req.has_param("offset") ? req.get_param_value("offset") : "0");
      nlohmann::json entries = nlohmann::json::array();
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
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~StandInServer() {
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
  std::mutex mutex_;
  std::string replay_;
};

class OnlineScreensTest : public ::testing::Test {
 protected:
  void Launch(const std::string& server, double timeoutSeconds = 15) {
    app::CommandLine cl = FreshSession::Headless((dir_.Path() / "data").string());
    cl.server = server;
    cl.serverGiven = true;
    cl.onlineTimeoutSeconds = timeoutSeconds;
    session_ = std::make_unique<FreshSession>(cl);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame(app::kHeadlessFrame);
  }
  /// Frames, the network given its time between them, until `done` holds.
  template <class Done>
  bool Until(Done done, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      if (session_->Online()) session_->Online()->WaitIdle(0.05);
      // Real time for what the server is asked after a pause (a run's check).
      if (i % 10 == 0 && frames <= 600) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Frames(1);
    }
    return false;
  }
  bool Click(const std::string& name) {
    return engine::ClickButton(session_->Runtime().GetScene(), name) == engine::ClickResult::Clicked;
  }
  /// The text of a label by its name, or by a path of names ("Popup/Label").
  std::string TextOf(const std::string& path) {
    size_t from = path.find('/');
    engine::SceneObject* o = session_->Runtime().GetScene().Find(path.substr(0, from));
    while (o && from != std::string::npos) {
      const size_t to = path.find('/', from + 1);
      o = o->FindChild(path.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1));
      from = to;
    }
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool Open(PopupTitle title) { return session_->Scene().popupController->IsOpen(title); }
  /// Plays a game to the menu through pause and quit.
  void PlayAndQuit() {
    ASSERT_TRUE(Click("PlayButton"));
    Frames(60);
    ASSERT_TRUE(Click("PauseButton"));
    Frames(30);
    ASSERT_TRUE(Click("QuitToMenuButton"));
    Frames(2);
  }

  TempFolder dir_{"online-screens"};
  std::unique_ptr<FreshSession> session_;
};

TEST_F(OnlineScreensTest, TheQuestionTheRankTheNameTheBoardAndTheErasure) {
  StandInServer server;
  Launch(server.Url());
  Frames(30);
  ASSERT_TRUE(Click("AcceptPolicyButton"));
  Frames(30);
  PlayAndQuit();
  // Nothing went out before the player said yes, and the question comes once.
  EXPECT_EQ(server.Requests(), 0);
  ASSERT_TRUE(Open(PopupTitle::OnlineQuestion));
  ASSERT_TRUE(Click("OnlineYesButton"));
  ASSERT_TRUE(Until([&] { return session_->Online()->TicketsReady() == app::kTicketsAhead; }));

  // The name: a refusal of the game's own, then the server's, each in words, then one taken.
  ASSERT_TRUE(Click("SettingsButton"));
  Frames(2);
  ASSERT_TRUE(Click("OnlineSettingsButton"));
  Frames(2);
  EXPECT_EQ(TextOf("OnlineScoresButton/Label").rfind("Online scores: On", 0), 0u);
  ASSERT_TRUE(Click("ChangeNameButton"));
  Frames(2);
  for (int i = 0; i < 10; ++i) Click("NameKeyBack");
  for (const char* key : {"NameKeyA", "NameKeyC"}) Click(key);
  Click("NameOkButton");
  Frames(1);
  EXPECT_EQ(TextOf("NameProblem"), "Use 3 to 16 letters, digits, spaces, - or _");
  Click("NameKeyE");
  Click("NameOkButton");
  ASSERT_TRUE(Until([&] { return !session_->Online()->Name().busy; }));
  Frames(1);
  EXPECT_EQ(TextOf("NameProblem"), "That name is taken: try another");
  Click("NameKeyCase");
  for (const char* key : {"NameKeyS", "NameKey7"}) Click(key);
  Click("NameOkButton");
  ASSERT_TRUE(Until([&] { return Open(PopupTitle::Online); }));
  EXPECT_EQ(TextOf("OnlineName"), "Your name: ACEs7");
  ASSERT_TRUE(Click("CloseOnlineButton"));
  Frames(2);
  ASSERT_TRUE(Click("CloseSettingsButton"));
  Frames(2);

  // A game from a ticket, lost with no continue: its rank comes on its popup.
  session_->Scene().adNetwork->SetReady("rewarded", false);
  ASSERT_TRUE(Click("PlayButton"));
  // The plane flies on until a missile gets it (about a minute).
  ASSERT_TRUE(Until([&] { return Open(PopupTitle::Restart); }, 60 * 300));
  Frames(2);
  EXPECT_EQ(TextOf("RestartPopup/WorldRank"), "Checking your run\u2026");
  ASSERT_TRUE(Until([&] { return TextOf("RestartPopup/WorldRank").find("today") != std::string::npos; }))
      << TextOf("RestartPopup/WorldRank");
  EXPECT_EQ(TextOf("RestartPopup/WorldRank"), "#3 today \u00b7 top 25%");
  EXPECT_EQ(session_->Online()->BestVerified(), 12);
  // The server's 12 s confirm the 10 s rank, not the 30 s one.
  EXPECT_EQ(session_->Scene().gameServices->confirmedAchievements,
            std::vector<std::string>{GPGSIds::achievement_pilot_officer});
  ASSERT_TRUE(Click("RestartButton"));
  Frames(2);
  EXPECT_FALSE(Open(PopupTitle::OnlineQuestion)) << "asked twice";

  // The board: today's page, the player's place, the next page, Watch, My runs.
  ASSERT_TRUE(Click("LeaderboardButton"));
  Frames(1);
  ASSERT_TRUE(Open(PopupTitle::WorldBoard));
  // The page and the player's place are two calls, answered in either order.
  ASSERT_TRUE(
      Until([&] { return TextOf("BoardStatus") == "12 players" && !TextOf("BoardYourPlace").empty(); }));
  EXPECT_EQ(TextOf("BoardRow0/Name"), "Pilot 1");
  EXPECT_EQ(TextOf("BoardPage"), "1 / 2");
  EXPECT_EQ(TextOf("BoardYourPlace"), "Your place: #3 today \u00b7 top 25%");
  EXPECT_EQ(TextOf("BoardPlaceRow1/Name"), "Pilot 4821");
  ASSERT_TRUE(Click("BoardNextButton"));
  ASSERT_TRUE(Until([&] { return TextOf("BoardPage") == "2 / 2"; }));
  EXPECT_EQ(TextOf("BoardRow0/Rank"), "#9");
  ASSERT_TRUE(Click("BoardRow0Watch"));
  ASSERT_TRUE(Until([&] { return session_->Runtime().GetApplication().TakeWatchRequest(); }));
  EXPECT_FALSE(session_->Runtime().GetApplication().TakeWatchReplay().empty());
  ASSERT_TRUE(Click("BoardMyRunsTab"));
  Frames(1);
  EXPECT_EQ(TextOf("BoardStatus"), "On this device");
  ASSERT_TRUE(Click("CloseBoardButton"));
  Frames(2);

  // The erasure asks first, then leaves nothing online, and nothing more is sent.
  ASSERT_TRUE(Click("SettingsButton"));
  Frames(2);
  ASSERT_TRUE(Click("OnlineSettingsButton"));
  Frames(2);
  ASSERT_TRUE(Click("DeleteOnlineButton"));
  Frames(2);
  ASSERT_TRUE(Open(PopupTitle::OnlineErase));
  ASSERT_TRUE(Click("ConfirmDeleteOnlineButton"));
  ASSERT_TRUE(Until([&] { return !session_->Online()->Erasing(); }));
  EXPECT_TRUE(server.Erased());
  EXPECT_FALSE(session_->Online()->Enabled());
  for (const auto& e : fs::directory_iterator(dir_.Path() / "data" / "online"))
    EXPECT_TRUE(e.is_directory()) << e.path() << " is left";
  const int before = server.Requests();
  ASSERT_TRUE(Click("CloseOnlineButton"));
  Frames(2);
  ASSERT_TRUE(Click("CloseSettingsButton"));
  PlayAndQuit();
  session_->Online()->WaitIdle(0.5);
  Frames(5);
  EXPECT_EQ(server.Requests(), before);
}

TEST_F(OnlineScreensTest, ASlowServerTimesOutAndTheRunWaitsForTheNextTry) {
  StandInServer server;
  server.SetPostDelay(1500);
  Launch(server.Url(), 0.3);
  Frames(30);
  ASSERT_TRUE(Click("AcceptPolicyButton"));
  session_->Online()->SetEnabled(true);
  ASSERT_TRUE(Until([&] { return session_->Online()->TicketsReady() == app::kTicketsAhead; }));
  PlayAndQuit();
  ASSERT_TRUE(Until([&] { return server.Posts() == 1; }));
  const uint64_t answers = session_->Online()->AnswersTaken();
  ASSERT_TRUE(Until([&] { return session_->Online()->AnswersTaken() > answers; }));
  // Given up on, not lost: still queued, and the game goes on.
  EXPECT_EQ(session_->Online()->RunsQueued(), 1u);
  EXPECT_TRUE(session_->Online()->LastRun().empty());
  EXPECT_TRUE(Click("PlayButton"));
}

TEST_F(OnlineScreensTest, WithoutAnAddressThereIsNoOnlineControl) {
  Launch("");
  Frames(5);
  EXPECT_EQ(session_->Online(), nullptr);
  for (const char* name : {"OnlineSettingsButton", "OnlinePopup", "WorldBoardPopup", "WorldRank"})
    EXPECT_EQ(session_->Runtime().GetScene().Find(name), nullptr) << name;
}

TEST(OnlineNameTest, TheServersRulesAreTheGamesOwn) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {{"Ace", true},
                        {"Pilot 4821", true},
                        {"a-b_c", true},
                        {"Zoë Ace", true},
                        {"Ab", false},
                        {"Seventeen letters", false},
                        {" Ace", false},
                        {"Ace ", false},
                        {"Ace  Ace", false},
                        {"Ace!", false},
                        {"sixteen letters!", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(app::NameProblem(c.name).empty(), c.taken) << c.name;
}

}  // namespace
}  // namespace contrail::test
