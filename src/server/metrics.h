// SPDX-License-Identifier: MIT
#pragma once
/// The server's counters and histograms, in Prometheus's text exposition.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace contrail::server {

class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds) : bounds_(std::move(bounds)), counts_(bounds_.size() + 1) {}
  void Observe(double v);
  /// The lines of one histogram `name` with `labels` ("route=\"x\"" or "").
  void Render(std::string& out, const std::string& name, const std::string& labels) const;

 private:
  std::vector<double> bounds_;
  std::vector<std::uint64_t> counts_;
  double sum_ = 0;
  std::uint64_t count_ = 0;
};

class Metrics {
 public:
  void CountRequest(const std::string& route, int status, double seconds);
  void CountVerdict(bool accepted, double seconds);
  /// The exposition; `pending` is the runs waiting, read at the scrape.
  std::string Render(std::int64_t pending) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> durations_;
  std::uint64_t accepted_ = 0;
  std::uint64_t rejected_ = 0;
  Histogram verifications_{{0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10}};
};

}  // namespace contrail::server
