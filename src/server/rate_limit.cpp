// SPDX-License-Identifier: MIT
#include "server/rate_limit.h"

#include <cmath>

namespace contrail::server {

double RateLimiter::Now() const {
  if (testNow_ >= 0) return testNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int RateLimiter::Take(const std::string& key) {
  if (perSecond_ <= 0) return 0;  // no limit
  const double now = Now();
  std::lock_guard lock(mutex_);
  if (buckets_.size() > 100000) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      // A bucket that has refilled by now acts just like a new one, so dropping it changes no
      // answer. Those still refilling stay, even past the threshold.
      if (it->second.tokens + (now - it->second.at) * perSecond_ >= burst_)
        it = buckets_.erase(it);
      else
        ++it;
    }
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + (now - b.at) * perSecond_);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // A refused call takes no token. With 0.25 tokens and 0.5 a second, the missing 0.75 takes 1.5
  // seconds, answered as 2.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

}  // namespace contrail::server
