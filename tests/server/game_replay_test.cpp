// SPDX-License-Identifier: MIT
// Verification with the game's own replays: a game recorded by `contrail
// --headless --autopilot` from a ticket's seed is accepted with that game's
// score, and each changed or misused replay is refused with its reason or
// status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/game_verifier.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

struct Recorded {
  std::string bytes;
  int score = 0;
  int coins = 0;
};

/// One autopilot game from `seed`, as the game records it.
Recorded Record(std::uint64_t seed) {
  TempFolder folder("replay");
  const std::string command = std::string(CONTRAIL_BINARY) + " --headless --autopilot --games 1 --seed " +
                              std::to_string(seed) + " --data-dir " + folder.Path().string();
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
  EXPECT_EQ(p ? pclose(p) : -1, 0) << out;
  Recorded r;
  double survived = 0;
  EXPECT_EQ(std::sscanf(out.c_str(), "game 1: survived %lf s, coins %d", &survived, &r.coins), 2) << out;
  r.score = static_cast<int>(std::floor(survived));
  std::ifstream in(folder.File("replays/last.replay"), std::ios::binary);
  r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

/// The file's checksum made anew after a change (docs/formats.md: FNV-1a 64
/// of every byte before it).
void Reseal(std::string& bytes) {
  const std::uint64_t h = Fnv1a(std::string_view(bytes).substr(0, bytes.size() - 8));
  std::memcpy(bytes.data() + bytes.size() - 8, &h, 8);
}

/// Where the header's fields after the version text begin.
size_t AfterVersion(const std::string& bytes) { return 8 + 2 + 1 + static_cast<unsigned char>(bytes[10]); }
size_t SurvivedAt(const std::string& bytes) { return AfterVersion(bytes) + 8 + 8 + 1 + 8 + 8 + 4; }
size_t BodyAt(const std::string& bytes) { return SurvivedAt(bytes) + 4 + 4 + 8 + 4; }

/// The offset of the body's first steering event (tags 1-3), walking the
/// items as docs/formats.md lays them out; 0 when there is none.
size_t FirstSteering(const std::string& b) {
  size_t i = BodyAt(b);
  const size_t end = b.size() - 8;
  while (i < end) {
    while (i < end && (static_cast<unsigned char>(b[i]) & 0x80)) ++i;  // the varint of plain ticks
    ++i;
    for (;;) {
      const unsigned char tag = static_cast<unsigned char>(b[i]);
      if (tag >= 1 && tag <= 3) return i;
      ++i;
      if (tag == 0) break;
      if (tag == 255) return 0;
      static const int kFields[] = {0, 0, 0, 0, 8, 0, 0, 0, -1, 2, 10, 8, 2, 1, 4};
      if (tag == 8)
        i += 1 + static_cast<unsigned char>(b[i]);
      else if (tag < 15)
        i += static_cast<size_t>(kFields[tag]);
      else
        return 0;
    }
  }
  return 0;
}

class GameReplayTest : public GameServerTest {
 protected:
  void SetUp() override {
    StartServer();
    const nlohmann::json p = api_->NewPlayer();
    token_ = p["token"];
  }
  /// A ticket of this test's player and the game played from its seed.
  std::pair<std::string, Recorded> Played() {
    const nlohmann::json t = api_->NewTicket(token_);
    return {t["ticket"], Record(std::stoull(t["seed"].get<std::string>()))};
  }
  nlohmann::json Verified(const std::string& ticket, const std::string& bytes) {
    const Reply r = api_->PostRun(token_, ticket, bytes);
    EXPECT_EQ(r.status, 202) << r.raw;
    return api_->WaitVerified(r.body.value("run", ""));
  }
  std::string token_;
};

TEST_F(GameReplayTest, AnHonestGameIsAcceptedWithItsOwnScore) {
  const auto [ticket, game] = Played();
  const nlohmann::json v = Verified(ticket, game.bytes);
  EXPECT_EQ(v["status"], "accepted") << v;
  EXPECT_EQ(v["score"], game.score);
  EXPECT_EQ(v["coins"], game.coins);
  EXPECT_EQ(v["version"], CONTRAIL_VERSION);
  // Its ticket is spent; another player cannot use one of this player's.
  const Reply again = api_->PostRun(token_, ticket, game.bytes);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["error"], "ticket_used");
  const auto [mine, other] = Played();
  const Reply stolen = api_->PostRun(api_->NewPlayer()["token"], mine, other.bytes);
  EXPECT_EQ(stolen.status, 403);
  EXPECT_EQ(stolen.body["error"], "ticket_not_yours");
}

TEST_F(GameReplayTest, ChangedReplaysAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a recorded result made longer",
       [](std::string& b) {
         float s;
         std::memcpy(&s, b.data() + SurvivedAt(b), 4);
         s += 30;
         std::memcpy(b.data() + SurvivedAt(b), &s, 4);
       },
       "result_differs"},
      {"more coins recorded",
       [](std::string& b) { b[SurvivedAt(b) + 4] = static_cast<char>(b[SurvivedAt(b) + 4] + 5); },
       "result_differs"},
      {"steering changed",
       [](std::string& b) {
         const size_t at = FirstSteering(b);
         ASSERT_GT(at, 0u);
         b[at] = static_cast<char>(b[at] == 2 ? 3 : 2);
       },
       "result_differs"},
      {"another game version",
       [](std::string& b) {
         ASSERT_GE(static_cast<unsigned char>(b[10]), 1);
         b[11] = b[11] == '9' ? '8' : '9';
       },
       "wrong_version"},
  };
  for (const Case& c : cases) {
    auto [ticket, game] = Played();
    std::string bytes = game.bytes;
    c.change(bytes);
    Reseal(bytes);
    const nlohmann::json v = Verified(ticket, bytes);
    EXPECT_EQ(v["status"], "rejected") << c.what << v;
    EXPECT_EQ(v["reason"], c.reason) << c.what;
    EXPECT_EQ(v["score"], nullptr) << c.what;
  }
  EXPECT_EQ(api_->Call("GET", "/v1/boards/best_players").body["total"], 0);
}

TEST_F(GameReplayTest, MisusedTicketsAndBrokenFilesAreRefusedWhenPosted) {
  auto [ticket, game] = Played();
  // A game played from another seed.
  const Recorded other = Record(777);
  Reply r = api_->PostRun(token_, ticket, other.bytes);
  EXPECT_EQ(r.status, 422);
  EXPECT_EQ(r.body["error"], "seed_mismatch");
  // A damaged file (its checksum no longer matches), one cut short, random bytes.
  std::string damaged = game.bytes;
  damaged[SurvivedAt(damaged)] ^= 1;
  for (const std::string& bad :
       {damaged, game.bytes.substr(0, game.bytes.size() / 2), std::string(200, '\x5a')}) {
    r = api_->PostRun(token_, ticket, bad);
    EXPECT_EQ(r.status, 400) << r.raw;
    EXPECT_EQ(r.body["error"], "bad_replay");
  }
  // Expired: a day after the ticket was given.
  server_->Get().GetClock().Fix(server_->Get().GetClock().NowMs() + 24LL * 3600 * 1000 + 1);
  r = api_->PostRun(token_, ticket, game.bytes);
  EXPECT_EQ(r.status, 410);
  EXPECT_EQ(r.body["error"], "ticket_expired");
}

}  // namespace
}  // namespace contrail::test
