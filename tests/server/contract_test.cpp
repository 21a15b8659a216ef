// SPDX-License-Identifier: MIT
// Every call of the online API against a real PostgreSQL: its answers and its errors.
#include <gtest/gtest.h>

#include <regex>

#include "server/db.h"
#include "server/secrets.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

// Drives a running server over HTTP and checks status codes, JSON fields and error codes, in
// places opening a direct database connection to see what was stored. SetUp starts the server
// before each test and only then builds a client on its port. Tests of runs mostly begin with
// Play, which makes a player, takes a ticket and copies the ticket's seed into a replay. The test
// may then alter that replay and post it, and it waits for the verdict before it reads the run or
// a board.
const std::regex kId("[A-Za-z0-9_-]{1,64}");
// Exactly three fractional digits and a final Z are required. regex_match needs the whole string
// to match, so a time with an offset such as +00:00 fails.
const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

// GoogleTest builds a new fixture for each test, so no server or client object is shared between
// tests. api_ is declared after server_ and is therefore destroyed before it.
class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    api_ = std::make_unique<Api>(server_.Port());
  }
  // The fallback of value() turns a missing error field into an empty string, so it shows up as a
  // mismatch with the raw reply printed instead of as an exception.
  void ExpectError(const Reply& r, int status, const std::string& code) {
    EXPECT_EQ(r.status, status) << r.raw;
    EXPECT_EQ(r.body.value("error", ""), code) << r.raw;
    EXPECT_TRUE(r.body.contains("message") && r.body["message"].is_string()) << r.raw;
  }
  /// A player with a ticket and an honest replay of it.
  struct Played {
    std::string token, player, ticket;
    FakeReplay replay;
  };
  Played Play() {
    Played p;
    const nlohmann::json player = api_->NewPlayer();
    p.token = player["token"];
    p.player = player["player"];
    const nlohmann::json t = api_->NewTicket(p.token);
    p.ticket = t["ticket"];
    // The seed travels as a decimal string and needs an unsigned 64-bit parse. The replay must
    // carry this exact seed, or posting it is refused with seed_mismatch.
    p.replay.seed = std::stoull(t["seed"].get<std::string>());
    return p;
  }
  TestServer server_;
  std::unique_ptr<Api> api_;
};

TEST_F(ContractTest, PlayersAreMadeReadRenamedAndDeleted) {
  const Reply made = api_->Call("POST", "/v1/players", "{}");
  ASSERT_EQ(made.status, 201) << made.raw;
  const std::string token = made.body["token"], player = made.body["player"];
  EXPECT_TRUE(std::regex_match(player, kId));
  // The sum is an ID of 22 characters, the dot, and a secret of 22. At 6 bits a character, 22
  // characters hold 132 bits, while 21 would hold only 126.
  EXPECT_GE(token.size(), 22u + 1 + 22);  // at least 128 random bits besides the ID
  EXPECT_TRUE(std::regex_match(made.body["name"].get<std::string>(), std::regex("Pilot [0-9]+")));

  const Reply me = api_->Call("GET", "/v1/players/me", "", token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["player"], player);
  EXPECT_EQ(me.body["name"], made.body["name"]);
  EXPECT_TRUE(std::regex_match(me.body["created"].get<std::string>(), kTime));

  const Reply renamed = api_->Call("PUT", "/v1/players/me/name", R"({"name": "Ace_Pilot-1"})", token);
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_EQ(renamed.body["name"], "Ace_Pilot-1");
  EXPECT_EQ(api_->Call("GET", "/v1/players/me", "", token).body["name"], "Ace_Pilot-1");

  // The token is kept only as a hash.
  server::Connection db(server_.Db());
  // Looks for the part of the token after its dot inside each stored hash. A count above 0 would
  // mean the secret itself had been written to the table.
  EXPECT_EQ(db.Exec("SELECT count(*) FROM players WHERE position($1::bytea in token_hash) > 0",
                    {server::Param::Bytes(token.substr(token.find('.') + 1))})
                .Int(0, 0),
            0);

  const Reply gone = api_->Call("DELETE", "/v1/players/me", "", token);
  EXPECT_EQ(gone.status, 204);
  // The token worked until the deletion, so this shows that it dies with its player and that the
  // answer is 401, not 404.
  ExpectError(api_->Call("GET", "/v1/players/me", "", token), 401, "unauthorized");
}

TEST_F(ContractTest, TokensThatAreMissingWrongOrForgedAreUnauthorized) {
  const std::string token = api_->NewPlayer()["token"];
  const std::string player = token.substr(0, token.find('.'));
  // In order: an empty token, one without a dot, a real ID with another secret, the real token
  // with one character added, the real secret under another ID, SQL text, and 300 characters. They
  // all get the same answer, so a reply does not tell which part was wrong.
  for (const std::string& bad :
       {std::string(), std::string("nonsense"), player + ".AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
        token + "x", std::string("x.") + token.substr(token.find('.') + 1), std::string("' OR 1=1 --"),
        std::string(300, 'a')}) {
    ExpectError(api_->Call("GET", "/v1/players/me", "", bad), 401, "unauthorized");
    ExpectError(api_->Call("POST", "/v1/tickets", "{}", bad), 401, "unauthorized");
  }
}

TEST_F(ContractTest, NamesAreCheckedAfterNormalization) {
  const std::string a = api_->NewPlayer()["token"];
  const std::string b = api_->NewPlayer()["token"];
  struct Case {
    std::string body;
    int status;
    std::string code;
    std::string stored;
  };
  // The length limits are tested on both sides: 3 and 16 characters pass, 2 and 17 fail. A body
  // that is sound JSON with a string name breaking the rules gives bad_name; one that yields no
  // valid string, through a wrong type, a missing key, broken JSON or broken Unicode, gives
  // bad_request. In the raw strings the backslash escapes reach the server as they are and are
  // decoded there.
  const std::vector<Case> cases = {
      {R"({"name": "Jet"})", 200, "", "Jet"},
      {R"({"name": "Ab"})", 400, "bad_name", ""},
      {R"({"name": "Seventeen chars!!"})", 400, "bad_name", ""},
      {R"({"name": "Sixteen chars ok"})", 200, "", "Sixteen chars ok"},
      {R"({"name": " Lead"})", 400, "bad_name", ""},
      {R"({"name": "Trail "})", 400, "bad_name", ""},
      {R"({"name": "Two  spaces"})", 400, "bad_name", ""},
      {R"({"name": "Tab\there"})", 400, "bad_name", ""},
      {R"({"name": "Robert'); DROP TABLE players;--"})", 400, "bad_name", ""},
      {R"({"name": "x' OR '1'='1"})", 400, "bad_name", ""},
      {R"({"name": "emoji \ud83d\ude80"})", 400, "bad_name", ""},
      {R"({"name": "zero\u200bwidth"})", 400, "bad_name", ""},
      // e + a combining acute accent is é after NFC: four characters.
      {R"({"name": "Caf\u0065\u0301"})", 200, "", "Caf\xc3\xa9"},
      {R"({"name": "\u5c0f\u98db\u884c\u6a5f"})", 200, "",
       "\xe5\xb0\x8f\xe9\xa3\x9b\xe8\xa1\x8c\xe6\xa9\x9f"},
      {R"({"name": 42})", 400, "bad_request", ""},
      {R"({"nom": "Jet"})", 400, "bad_request", ""},
      {R"(["Jet"])", 400, "bad_request", ""},
      {R"({"name": "Jet")", 400, "bad_request", ""},
      {"{\"name\": \"bad \xff utf8\"}", 400, "bad_request", ""},
      {R"({"name": "lone \ud800 half"})", 400, "bad_request", ""},
  };
  // The rows all rename the same player, so a name accepted in one row is replaced by the next
  // accepted one.
  for (const Case& c : cases) {
    const Reply r = api_->Call("PUT", "/v1/players/me/name", c.body, a);
    EXPECT_EQ(r.status, c.status) << c.body << " -> " << r.raw;
    if (c.status == 200)
      EXPECT_EQ(r.body["name"], c.stored) << c.body;
    else
      EXPECT_EQ(r.body.value("error", ""), c.code) << c.body;
    // Never more than 40 characters of what was sent come back.
    EXPECT_EQ(r.raw.find("DROP TABLE"), std::string::npos);
  }
  // Taken by another player, whatever the case; the owner may re-case it.
  ASSERT_EQ(api_->Call("PUT", "/v1/players/me/name", R"({"name": "Sky King"})", a).status, 200);
  ExpectError(api_->Call("PUT", "/v1/players/me/name", R"({"name": "sky KING"})", b), 409, "name_taken");
  EXPECT_EQ(api_->Call("PUT", "/v1/players/me/name", R"({"name": "SKY king"})", a).status, 200);
  // The NFD spelling of a taken NFC name is the same name.
  ASSERT_EQ(api_->Call("PUT", "/v1/players/me/name", "{\"name\": \"Jos\xc3\xa9\"}", a).status, 200);
  // This spelling differs from the taken name both in case and in how the accent is composed, so
  // it is caught only if normalization and case folding are both applied before names are
  // compared.
  ExpectError(api_->Call("PUT", "/v1/players/me/name", R"({"name": "jose\u0301"})", b), 409, "name_taken");
}

TEST_F(ContractTest, TicketsAreSeedsOfTheirPlayerForADay) {
  const std::string token = api_->NewPlayer()["token"];
  const Reply r = api_->Call("POST", "/v1/tickets", "{}", token);
  ASSERT_EQ(r.status, 201) << r.raw;
  // Twenty digits are enough for the largest unsigned 64-bit number, 18446744073709551615.
  EXPECT_TRUE(std::regex_match(r.body["seed"].get<std::string>(), std::regex("[0-9]{1,20}")));
  EXPECT_TRUE(std::regex_match(r.body["expires"].get<std::string>(), kTime));
  EXPECT_NE(api_->NewTicket(token)["ticket"], r.body["ticket"]);
  // Stored as a hash only.
  server::Connection db(server_.Db());
  // A ticket has the same shape as a token, with its secret after the dot, so only that part is
  // searched for in the stored hashes.
  const std::string ticket = r.body["ticket"];
  EXPECT_EQ(db.Exec("SELECT count(*) FROM tickets WHERE position($1::bytea in secret_hash) > 0",
                    {server::Param::Bytes(ticket.substr(ticket.find('.') + 1))})
                .Int(0, 0),
            0);
}

TEST_F(ContractTest, AnHonestRunIsAcceptedWithTheServersOwnScore) {
  Played p = Play();
  // 3660 frames / 60 give a score of 61, and the three Cs in CCLRC give 3 coins. The replay's own
  // score and coins stay at -1, so Bytes records these same honest values.
  p.replay.frames = 61 * 60;
  p.replay.inputs = "CCLRC";
  const Reply posted = api_->PostRun(p.token, p.ticket, p.replay.Bytes());
  ASSERT_EQ(posted.status, 202) << posted.raw;
  EXPECT_EQ(posted.body["status"], "pending");
  const std::string run = posted.body["run"];
  EXPECT_TRUE(std::regex_match(run, kId));
  // The post is answered with 202 while the run is still pending, so the score, coins and
  // verification time can be checked only after this wait.
  const nlohmann::json v = api_->WaitVerified(run);
  EXPECT_EQ(v["status"], "accepted") << v;
  EXPECT_EQ(v["reason"], nullptr);
  EXPECT_EQ(v["score"], 61);
  EXPECT_EQ(v["coins"], 3);
  EXPECT_EQ(v["player"], p.player);
  EXPECT_EQ(v["version"], FakeVerifier::kVersion);
  EXPECT_TRUE(std::regex_match(v["submitted"].get<std::string>(), kTime));
  EXPECT_TRUE(std::regex_match(v["verified"].get<std::string>(), kTime));
  for (const char* key :
       {"run", "player", "name", "status", "reason", "score", "coins", "version", "submitted", "verified"})
    EXPECT_TRUE(v.contains(key)) << key;

  const Reply replay = api_->Call("GET", "/v1/runs/" + run + "/replay");
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.Header("Content-Type"), "application/octet-stream");
  // The stored file must come back byte for byte. The replay of a rejected run, by contrast,
  // answers 404 in the verification test below.
  EXPECT_EQ(replay.raw, p.replay.Bytes());
}

TEST_F(ContractTest, PostedRunsAreRefusedForTheirTicketOrTheirFile) {
  Played p = Play();
  const Played other = Play();
  // Another player's ticket, one that does not exist, a forged secret.
  ExpectError(api_->PostRun(p.token, other.ticket, other.replay.Bytes()), 403, "ticket_not_yours");
  ExpectError(api_->PostRun(p.token, "nosuch.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", p.replay.Bytes()),
              404, "no_ticket");
  // A real ticket ID with a wrong secret gets the same answer as an ID that does not exist, so the
  // reply does not show that the ticket is there.
  ExpectError(api_->PostRun(p.token, p.ticket.substr(0, p.ticket.find('.')) + ".forged", p.replay.Bytes()),
              404, "no_ticket");
  ExpectError(api_->PostRun(p.token, "'%20OR%201=1--", p.replay.Bytes()), 404, "no_ticket");
  // With no ticket given at all, the answer is the same as for an unknown one.
  ExpectError(api_->Call("POST", "/v1/runs", p.replay.Bytes(), p.token, "application/octet-stream"), 404,
              "no_ticket");
  // Another seed; unreadable files, random bytes of a replay's size, ones that expand too far, too big.
  FakeReplay wrongSeed = p.replay;
  wrongSeed.seed = p.replay.seed + 1;
  ExpectError(api_->PostRun(p.token, p.ticket, wrongSeed.Bytes()), 422, "seed_mismatch");
  ExpectError(api_->PostRun(p.token, p.ticket, "not a replay"), 400, "bad_replay");
  // 30000 bytes stay under the 64 KiB limit, so the refusal here comes from failing to read the
  // file and not from its size.
  ExpectError(api_->PostRun(p.token, p.ticket, server::RandomBytes(30000)), 400, "bad_replay");
  FakeReplay bomb = p.replay;
  // The file stays a few lines long but claims to expand to 2^40 bytes, past the 2^20 that
  // FakeVerifier::ReadHeader lets through. The post after it is refused for its own length
  // instead, at 65537 bytes, one more than 64 KiB.
  bomb.expands = 1LL << 40;
  ExpectError(api_->PostRun(p.token, p.ticket, bomb.Bytes()), 413, "too_large");
  ExpectError(api_->PostRun(p.token, p.ticket, std::string(64 * 1024 + 1, 'x')), 413, "too_large");
  // None of these used the ticket up.
  const Reply ok = api_->PostRun(p.token, p.ticket, p.replay.Bytes());
  ASSERT_EQ(ok.status, 202) << ok.raw;
  // The accepted post just above used the ticket up, so even the identical file is now refused.
  ExpectError(api_->PostRun(p.token, p.ticket, p.replay.Bytes()), 409, "ticket_used");
}

TEST_F(ContractTest, AnExpiredTicketIsGone) {
  Played p = Play();
  // Puts the server's clock one day and one second ahead, 86,400,000 + 1,000 ms, so the ticket
  // runs out without waiting. Play has to come first, because a ticket taken after the change
  // would still be fresh.
  server_.Get().GetClock().Fix(server_.Get().GetClock().NowMs() + 24LL * 3600 * 1000 + 1000);
  ExpectError(api_->PostRun(p.token, p.ticket, p.replay.Bytes()), 410, "ticket_expired");
}

TEST_F(ContractTest, VerificationRefusesWhatTheReSimulationDoesNotGive) {
  struct Case {
    const char* what;
    // Applied after Play has set the ticket's seed, which none of the changes touch. The post is
    // therefore still accepted with 202, and the refusal arrives later as the run's verdict.
    std::function<void(FakeReplay&)> change;
    std::string reason;
  };
  // With the default 3600 frames the honest score is 60, so the first case claims 90; in the
  // second, CCCC gives 4 coins against a recorded 0. The long game has 216,001 frames, one past
  // kMaxFrames, which ReadHeader reports through tooLong. The endless one burns its CPU budget and
  // then counts as unreadable.
  const std::vector<Case> cases = {
      {"a changed result", [](FakeReplay& r) { r.score = r.frames / 60 + 30; }, "result_differs"},
      {"changed inputs", [](FakeReplay& r) { r.coins = 0, r.inputs = "CCCC"; }, "result_differs"},
      {"another version", [](FakeReplay& r) { r.version = "test-0"; }, "wrong_version"},
      {"a game too long to play", [](FakeReplay& r) { r.frames = FakeVerifier::kMaxFrames + 1; }, "too_long"},
      {"a replay that never ends", [](FakeReplay& r) { r.spin = true; }, "unreadable"},
  };
  for (const Case& c : cases) {
    Played p = Play();
    c.change(p.replay);
    const Reply posted = api_->PostRun(p.token, p.ticket, p.replay.Bytes());
    ASSERT_EQ(posted.status, 202) << c.what << posted.raw;
    const nlohmann::json v = api_->WaitVerified(posted.body["run"]);
    EXPECT_EQ(v["status"], "rejected") << c.what;
    EXPECT_EQ(v["reason"], c.reason) << c.what;
    EXPECT_EQ(v["score"], nullptr) << c.what;
    EXPECT_EQ(v["coins"], nullptr) << c.what;
    ExpectError(api_->Call("GET", "/v1/runs/" + posted.body["run"].get<std::string>() + "/replay"), 404,
                "no_run");
  }
  const Reply board = api_->Call("GET", "/v1/boards/best_players");
  // All the runs above were rejected, so the board must still be empty.
  EXPECT_EQ(board.body["total"], 0);
}

TEST_F(ContractTest, UnknownRunsAndCallsAreNotFound) {
  // The last ID has 100 characters, more than the 64 that kId allows, and must still get an
  // ordinary 404.
  for (const std::string& id :
       {std::string("nosuchrun"), std::string("%27%20OR%201%3D1"), std::string(100, 'a')}) {
    ExpectError(api_->Call("GET", "/v1/runs/" + id), 404, "no_run");
    ExpectError(api_->Call("GET", "/v1/runs/" + id + "/replay"), 404, "no_run");
  }
  EXPECT_EQ(api_->Call("GET", "/v1/nothing").status, 404);
}

TEST_F(ContractTest, BodiesOverTheirLimitsOrNotJsonAreRefused) {
  const std::string token = api_->NewPlayer()["token"];
  // Spaces alone are not JSON either, so 413 instead of 400 shows that the size is judged before
  // the body is parsed. The 70000 braces below show the same for tickets.
  ExpectError(api_->Call("POST", "/v1/players", std::string(4097, ' ')), 413, "too_large");
  ExpectError(
      api_->Call("PUT", "/v1/players/me/name", "{\"name\": \"" + std::string(5000, 'a') + "\"}", token), 413,
      "too_large");
  ExpectError(api_->Call("POST", "/v1/tickets", std::string(70000, '{'), token), 413, "too_large");
  ExpectError(api_->Call("POST", "/v1/players", "{nope"), 400, "bad_request");
  // An empty array is valid JSON but not an object, which is enough for a refusal.
  ExpectError(api_->Call("POST", "/v1/tickets", "[]", token), 400, "bad_request");
  ExpectError(api_->Call("GET", "/v1/boards/best_players?period=year"), 400, "bad_request");
  ExpectError(api_->Call("GET", "/v1/boards/best_players?offset=-1"), 400, "bad_request");
  ExpectError(api_->Call("GET", "/v1/boards/best_players?limit=ten"), 400, "bad_request");
}

TEST_F(ContractTest, BoardsListAcceptedRunsAndThePlayersStanding) {
  std::vector<Played> players;
  std::vector<std::string> runs;
  for (int i = 0; i < 3; ++i) {
    Played p = Play();
    // Gives 600, 900 and 1200 frames, so scores of 10, 15 and 20. The last player leads and
    // players[1] stands in the middle, at rank 2.
    p.replay.frames = (10 + 5 * i) * 60;
    runs.push_back(api_->PostRun(p.token, p.ticket, p.replay.Bytes()).body["run"]);
    // A run reaches the board only once it is accepted, so each is waited for before the boards
    // are read.
    api_->WaitVerified(runs.back());
    players.push_back(p);
  }
  const Reply page = api_->Call("GET", "/v1/boards/best_players?period=day&offset=1&limit=1");
  ASSERT_EQ(page.status, 200) << page.raw;
  EXPECT_EQ(page.body["period"], "day");
  EXPECT_TRUE(std::regex_match(page.body["starts"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT00:00:00\.000Z)")));
  // The total counts the whole board, not the page: offset 1 skips the leader and limit 1 leaves
  // only the second entry.
  EXPECT_EQ(page.body["total"], 3);
  ASSERT_EQ(page.body["entries"].size(), 1u);
  const nlohmann::json e = page.body["entries"][0];
  EXPECT_EQ(e["rank"], 2);
  EXPECT_EQ(e["player"], players[1].player);
  EXPECT_EQ(e["score"], 15);
  EXPECT_EQ(e["run"], runs[1]);
  EXPECT_TRUE(e["name"].is_string());
  EXPECT_TRUE(std::regex_match(e["verified"].get<std::string>(), kTime));
  const Reply all = api_->Call("GET", "/v1/boards/best_players");
  EXPECT_EQ(all.body["period"], "all");
  EXPECT_EQ(all.body["starts"], nullptr);
  EXPECT_EQ(all.body["entries"].size(), 3u);

  const Reply me = api_->Call("GET", "/v1/boards/best_players/me?period=week&around=1", "", players[1].token);
  ASSERT_EQ(me.status, 200) << me.raw;
  EXPECT_EQ(me.body["rank"], 2);
  // The middle player of three has exactly one other on either side, so the percentile is 100 * 1
  // / 3, about 33.33.
  EXPECT_NEAR(me.body["percentile"].get<double>(), 100.0 / 3, 0.01);
  EXPECT_EQ(me.body["total"], 3);
  // around=1 asks for one neighbour on each side, which with the player makes three entries.
  EXPECT_EQ(me.body["entries"].size(), 3u);
  const Reply nobody = api_->Call("GET", "/v1/boards/best_players/me", "", api_->NewPlayer()["token"]);
  // A player without an accepted run gets null for rank and percentile, not an error.
  EXPECT_EQ(nobody.body["rank"], nullptr);
  EXPECT_EQ(nobody.body["percentile"], nullptr);
  ExpectError(api_->Call("GET", "/v1/boards/best_players/me"), 401, "unauthorized");
}

TEST_F(ContractTest, ServiceCallsAnswerHealthAndMetrics) {
  const Reply health = api_->Call("GET", "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, (nlohmann::json{{"ok", true}}));
  Played p = Play();
  // Waiting matters here: read too early, the metrics could still show one pending run and no
  // accepted verdict.
  api_->WaitVerified(api_->PostRun(p.token, p.ticket, p.replay.Bytes()).body["run"]);
  const Reply m = api_->Call("GET", "/metrics");
  EXPECT_EQ(m.status, 200);
  // Lines are found as substrings of the metrics text. The bucket line leaves out its value, so
  // any count passes there, while the counts of 1 rely on this being the server's only run.
  for (const char* line :
       {"contrail_http_requests_total{route=\"runs_submit\",status=\"202\"} 1",
        "contrail_http_request_duration_seconds_bucket{route=\"players_create\",le=\"+Inf\"}",
        "contrail_runs_pending 0", "contrail_runs_verified_total{verdict=\"accepted\"} 1",
        "contrail_verification_duration_seconds_count 1"})
    EXPECT_NE(m.raw.find(line), std::string::npos) << line << "\n" << m.raw;
}

}  // namespace
}  // namespace contrail::test
