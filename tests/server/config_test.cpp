// SPDX-License-Identifier: MIT
// The server's configuration: the retention policy's days come from flags or
// the environment, and a day count outside its range is bad configuration.
#include "server/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace contrail::test {
namespace {

// Feeds argument lists, and for some cases one environment variable, through the server's
// configuration parser, then compares the exit status, the run flag and both retention day counts.
// Parse puts a program name and a database URL in front of a case's arguments, so a case names
// only what it tests. The argv pointers refer into args, which the function owns by value and
// leaves unchanged once they are taken.
server::ParsedConfig Parse(std::vector<std::string> args) {
  args.insert(args.begin(), {"contrail-server", "--db", "postgresql://u@127.0.0.1:1/d"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return server::ParseConfig(static_cast<int>(argv.size()), argv.data());
}

TEST(ConfigTest, RetentionDaysComeFromFlagsOrTheEnvironmentWithinTheirRange) {
  struct Case {
    std::vector<std::string> args;
    const char* env;  // CONTRAIL_SERVER_KEEP_UNRANKED_DAYS, when set
    int exitStatus;
    int rejectedDays, unrankedDays;
  };
  // With neither flag nor variable both counts are 30, and a flag of 5 beats a variable of 90. The
  // refused cases carry zeros that are not compared.
  const Case cases[] = {
      {{}, nullptr, 0, 30, 30},
      {{"--keep-rejected-days", "7", "--keep-unranked-days", "365"}, nullptr, 0, 7, 365},
      {{}, "90", 0, 30, 90},
      {{"--keep-unranked-days", "5"}, "90", 0, 30, 5},
      {{"--keep-rejected-days", "0"}, nullptr, 2, 0, 0},
      {{"--keep-unranked-days", "-3"}, nullptr, 2, 0, 0},
      {{"--keep-rejected-days", "forever"}, nullptr, 2, 0, 0},
      {{}, "36501", 2, 0, 0},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    SCOPED_TRACE(what + (c.env ? std::string("env ") + c.env : ""));
    if (c.env) setenv("CONTRAIL_SERVER_KEEP_UNRANKED_DAYS", c.env, 1);
    const server::ParsedConfig parsed = Parse(c.args);
    // The variable belongs to the whole process, so it is removed before the continue below can
    // skip ahead; otherwise the next case would inherit it.
    unsetenv("CONTRAIL_SERVER_KEEP_UNRANKED_DAYS");
    EXPECT_EQ(parsed.exitStatus, c.exitStatus);
    EXPECT_EQ(parsed.run, c.exitStatus == 0);
    if (!parsed.run) continue;
    EXPECT_EQ(parsed.config.retention.rejectedDays, c.rejectedDays);
    EXPECT_EQ(parsed.config.retention.unrankedDays, c.unrankedDays);
  }
}

}  // namespace
}  // namespace contrail::test
