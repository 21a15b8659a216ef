// SPDX-License-Identifier: MIT
// The operator's command: hiding and showing players and runs, and the
// latest rejections with their reasons.
#include "server/admin.h"

#include <gtest/gtest.h>

#include <sstream>

#include "server/server_fixture.h"

namespace contrail::test {
namespace {

int Admin(const std::string& db, const std::vector<std::string>& args, std::string* out = nullptr) {
  std::ostringstream o, e;
  const int status = server::RunAdmin(db, args, o, e);
  if (out) *out = o.str() + e.str();
  return status;
}

TEST(AdminTest, HiddenPlayersAndRunsLeaveBoardsAndReplays) {
  TestServer server;
  server.Start();
  Api api(server.Port());
  const nlohmann::json p = api.NewPlayer();
  const std::string token = p["token"];
  FakeReplay replay;
  const std::string run = api.PostPlayed(token, replay).body["run"];
  ASSERT_EQ(api.WaitVerified(run)["status"], "accepted");
  FakeReplay cheat = replay;
  cheat.score = 999;
  const std::string bad = api.PostPlayed(token, cheat).body["run"];
  ASSERT_EQ(api.WaitVerified(bad)["status"], "rejected");

  auto visible = [&] {
    return api.Call("GET", "/v1/runs/" + run).status == 200 &&
           api.Call("GET", "/v1/runs/" + run + "/replay").status == 200 &&
           api.Call("GET", "/v1/boards/best_players").body["total"] == 1;
  };
  ASSERT_TRUE(visible());
  for (const std::string& what : {std::string("run"), std::string("player")}) {
    const std::string id = what == "run" ? run : p["player"].get<std::string>();
    std::string said;
    EXPECT_EQ(Admin(server.Db(), {"hide-" + what, id}, &said), 0) << said;
    EXPECT_EQ(api.Call("GET", "/v1/runs/" + run).status, 404) << what;
    EXPECT_EQ(api.Call("GET", "/v1/runs/" + run + "/replay").status, 404) << what;
    EXPECT_EQ(api.Call("GET", "/v1/boards/best_players?period=day").body["total"], 0) << what;
    EXPECT_EQ(Admin(server.Db(), {"unhide-" + what, id}, &said), 0) << said;
    EXPECT_TRUE(visible()) << what;
  }

  std::string listed;
  EXPECT_EQ(Admin(server.Db(), {"rejections", "5"}, &listed), 0);
  EXPECT_NE(listed.find(bad), std::string::npos) << listed;
  EXPECT_NE(listed.find("result_differs"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(run), std::string::npos) << listed;

  EXPECT_EQ(Admin(server.Db(), {"hide-run", "nosuchrun"}), 1);
  EXPECT_EQ(Admin(server.Db(), {"hide-run", "'; DROP TABLE runs; --"}), 2);
  EXPECT_EQ(Admin(server.Db(), {"explode"}), 2);
  EXPECT_EQ(Admin(server.Db(), {"rejections", "many"}), 2);
}

}  // namespace
}  // namespace contrail::test
