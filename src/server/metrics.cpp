// SPDX-License-Identifier: MIT
#include "server/metrics.h"

#include <fmt/format.h>

namespace contrail::server {

namespace {
// Ascending, as Observe stops at the first bound that is not below the value; a request slower
// than 2.5 seconds shows only under +Inf.
const std::vector<double> kRequestBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                            0.05,   0.1,   0.25,   0.5,   1,    2.5};
}

// Walks up to the first bound that holds `v`. A value equal to a bound belongs to that bucket, as
// `le` means: with the request bounds 0.005 lands in slot 3 and 0.006 in slot 4. Past the last
// bound `i` is bounds_.size(), which is why counts_ has one slot more. There is no lock here:
// Metrics calls this with its own mutex held.
void Histogram::Observe(double v) {
  size_t i = 0;
  while (i < bounds_.size() && v > bounds_[i]) ++i;
  ++counts_[i];
  sum_ += v;
  ++count_;
}

void Histogram::Render(std::string& out, const std::string& name, const std::string& labels) const {
  const std::string sep = labels.empty() ? "" : ",";
  std::uint64_t cumulative = 0;
  for (size_t i = 0; i < bounds_.size(); ++i) {
    // The slots hold separate counts while the format wants running totals: slots of 2, 0 and 1
    // are written as 2, 2 and 3.
    cumulative += counts_[i];
    out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, bounds_[i], cumulative);
  }
  // Each observation raises count_ too, so it already includes the slot past the last bound.
  out += fmt::format("{}_bucket{{{}{}le=\"+Inf\"}} {}\n", name, labels, sep, count_);
  // Bucket lines always carry `le` and so always need braces; the sum and count lines drop them
  // when there are no labels.
  const std::string braces = labels.empty() ? "" : "{" + labels + "}";
  out += fmt::format("{}_sum{} {}\n{}_count{} {}\n", name, braces, sum_, name, braces, count_);
}

void Metrics::CountRequest(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  // The bounds make a new histogram only at a route's first request; later ones find the one
  // already there.
  durations_.try_emplace(route, kRequestBounds).first->second.Observe(seconds);
}

void Metrics::CountVerdict(bool accepted, double seconds) {
  std::lock_guard lock(mutex_);
  ++(accepted ? accepted_ : rejected_);
  verifications_.Observe(seconds);
}

std::string Metrics::Render(std::int64_t pending) const {
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP contrail_http_requests_total HTTP requests answered, by route and status.\n";
  out += "# TYPE contrail_http_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out += fmt::format("contrail_http_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", key.first,
                       key.second, n);
  out += "# HELP contrail_http_request_duration_seconds Time to answer a request, by route.\n";
  out += "# TYPE contrail_http_request_duration_seconds histogram\n";
  for (const auto& [route, h] : durations_)
    h.Render(out, "contrail_http_request_duration_seconds", "route=\"" + route + "\"");
  out += "# HELP contrail_runs_pending Runs waiting for verification (all servers).\n";
  out += "# TYPE contrail_runs_pending gauge\n";
  // A negative `pending` is written as NaN, so it cannot be mistaken for an empty queue.
  out += pending >= 0 ? fmt::format("contrail_runs_pending {}\n", pending) : "contrail_runs_pending NaN\n";
  out += "# HELP contrail_runs_verified_total Runs this process verified, by verdict.\n";
  out += "# TYPE contrail_runs_verified_total counter\n";
  out += fmt::format("contrail_runs_verified_total{{verdict=\"accepted\"}} {}\n", accepted_);
  out += fmt::format("contrail_runs_verified_total{{verdict=\"rejected\"}} {}\n", rejected_);
  out += "# HELP contrail_verification_duration_seconds Time to verify one replay.\n";
  out += "# TYPE contrail_verification_duration_seconds histogram\n";
  verifications_.Render(out, "contrail_verification_duration_seconds", "");
  return out;
}

}  // namespace contrail::server
