// SPDX-License-Identifier: MIT
#pragma once
/// Token buckets by key (a player, an address): `perMinute` calls a minute
/// with bursts of up to `burst`. Memory stays bounded: full buckets are
/// forgotten when the table grows.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace contrail::server {

class RateLimiter {
 public:
  RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
  /// 0 when the call may go ahead, else the whole seconds until it may.
  int Take(const std::string& key);
  /// For tests: the clock's time in seconds.
  void SetNowForTest(double seconds) { testNow_ = seconds; }

 private:
  double Now() const;
  struct Bucket {
    double tokens;
    double at;
  };
  double perSecond_;
  double burst_;
  double testNow_ = -1;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace contrail::server
