// SPDX-License-Identifier: MIT
#include "sdk/pending_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace contrail::test {
namespace {

// The side file is read back at every start, whatever a crash or a curious
// player left in it: a line is taken only when every field is of its kind
// and within its range; numbers that no int64 holds are never converted.
TEST(PendingReports, OnlySoundLinesAreTaken) {
  // Each row is one line of JSON fed to the parser by itself. Where a row is refused, the
  // remaining fields are kept valid as far as possible, so the refusal points at the field its
  // name speaks of.
  const struct {
    const char* name;
    // A std::string rather than a literal, because the row with the 600-character board name is
    // put together at run time.
    std::string line;
    bool taken;
  } cases[] = {
      {"a score", R"({"kind":0,"id":"best","time":"t","number":12,"progress":0.0,"rid":7})", true},
      {"a line of an older file, without an id",
       R"({"kind":0,"id":"best","time":"t","number":12,"progress":0})", true},
      {"an unlock", R"({"kind":1,"id":"pilot","time":"t","number":0,"progress":100.0,"rid":8})", true},
      {"a number beyond every integer",
       R"({"kind":0,"id":"b","time":"t","number":1e300,"progress":0,"rid":1})", false},
      {"2^64 - 1", R"({"kind":0,"id":"b","time":"t","number":18446744073709551615,"progress":0,"rid":1})",
       false},
      {"2^63", R"({"kind":0,"id":"b","time":"t","number":9223372036854775808,"progress":0,"rid":1})", false},
      {"a negative score", R"({"kind":0,"id":"b","time":"t","number":-5,"progress":0,"rid":1})", false},
      {"steps beyond 32 bits", R"({"kind":2,"id":"b","time":"","number":4294967296,"progress":0,"rid":1})",
       false},
      {"a kind out of range", R"({"kind":1e300,"id":"b","time":"t","number":1,"progress":0,"rid":1})", false},
      {"an unknown kind", R"({"kind":7,"id":"b","time":"t","number":1,"progress":0,"rid":1})", false},
      {"an id beyond int64", R"({"kind":0,"id":"b","time":"t","number":1,"progress":0,"rid":1e300})", false},
      {"a negative id", R"({"kind":0,"id":"b","time":"t","number":1,"progress":0,"rid":-3})", false},
      {"a progress that is text", R"({"kind":1,"id":"b","time":"t","number":0,"progress":"x","rid":1})",
       false},
      {"an empty board", R"({"kind":0,"id":"","time":"t","number":1,"progress":0,"rid":1})", false},
      {"a board too long",
       R"({"kind":0,"id":")" + std::string(600, 'b') + R"(","time":"t","number":1,"progress":0})", false},
      {"a field missing", R"({"kind":0,"id":"b","number":1,"progress":0,"rid":1})", false},
      {"a torn line", R"({"kind":0,"id":"b","time":"t","num)", false},
      {"not an object", "[1,2,3]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t skipped = 0;
    // ParsePendingReports returns the reports it took and counts the refused lines in `skipped`.
    // With a single line going in, exactly one of the two must be 1 and the other 0.
    const auto reports = sdk::ParsePendingReports(c.line + "\n", skipped);
    EXPECT_EQ(reports.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(skipped, c.taken ? 0u : 1u);
  }
}

// Writes one report twice into the same text and compares the second copy read back. This covers
// the writer's escaping and also that one line ends cleanly where the next begins.
TEST(PendingReports, WhatIsWrittenReadsBackTheSame) {
  sdk::PendingReport r;
  r.kind = sdk::PendingReport::kSteps;
  // The quotes and the line break must be escaped by the writer: a raw line break would split the
  // record into two torn lines, which the parser would skip.
  r.id = "wing \"commander\"\n";
  r.time = "2024-05-01 12:00:00 UTC";
  // A negative number is valid here because the range depends on the kind: the table above refuses
  // -5 for a score, while a kSteps report keeps its -3.
  r.number = -3;
  // Far above 2^53, where a double can no longer hold each integer; near this value doubles lie
  // 256 apart. The ID survives only if it is written and read as an integer throughout.
  r.reportId = 1704067200123456789;
  std::string text;
  sdk::AppendPendingLine(text, r);
  sdk::AppendPendingLine(text, r);
  size_t skipped = 0;
  const auto back = sdk::ParsePendingReports(text, skipped);
  // ASSERT rather than EXPECT, since back[1] below would read past the end if a line had been
  // lost.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(skipped, 0u);
  EXPECT_EQ(back[1].kind, r.kind);
  EXPECT_EQ(back[1].id, r.id);
  EXPECT_EQ(back[1].time, r.time);
  EXPECT_EQ(back[1].number, r.number);
  EXPECT_EQ(back[1].reportId, r.reportId);
}

}  // namespace
}  // namespace contrail::test
