// SPDX-License-Identifier: MIT
// The side file of reports that wait for the database is read back at every
// start, whatever a kill, a full disk or a curious player left in it.
// Whatever its bytes: reading never crashes nor converts a number that does
// not fit, every report taken is one the database may take, every line is
// either taken or counted as skipped, and what is taken writes back to a
// text that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/pending_reports.h"

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "pending reports fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start).find_first_not_of(" \t\r") != std::string_view::npos) ++lines;
    start = end + 1;
  }
  size_t skipped = 0;
  const auto reports = sdk::ParsePendingReports(text, skipped);
  Require(reports.size() + skipped == lines, "a line was neither taken nor skipped");
  std::string again;
  for (const sdk::PendingReport& r : reports) {
    std::string why;
    Require(sdk::IsSoundReport(r, why), "an unsound report was taken");
    Require(r.reportId >= 0, "a negative report id was taken");
    sdk::AppendPendingLine(again, r);
  }
  size_t skippedAgain = 0;
  const auto back = sdk::ParsePendingReports(again, skippedAgain);
  Require(skippedAgain == 0 && back.size() == reports.size(), "what was written does not read back");
  for (size_t i = 0; i < back.size(); ++i) {
    Require(back[i].kind == reports[i].kind && back[i].number == reports[i].number &&
                back[i].reportId == reports[i].reportId,
            "a report read back differs");
  }
  return 0;
}
