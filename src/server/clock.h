// SPDX-License-Identifier: MIT
#pragma once
/// The server's time in milliseconds since 1970 (UTC). Tests set a fixed
/// clock to place runs on either side of a day's or a week's start.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace contrail::server {

class Clock {
 public:
  std::int64_t NowMs() const {
    const std::int64_t fixed = fixed_.load();
    if (fixed >= 0) return fixed;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  /// From now on the time is `ms` (a negative value: the system's clock again).
  void Fix(std::int64_t ms) { fixed_.store(ms); }

 private:
  std::atomic<std::int64_t> fixed_{-1};
};

/// RFC 3339 in UTC with milliseconds: 2027-01-04T09:30:00.125Z.
std::string FormatTime(std::int64_t ms);
/// The start of the UTC day, or of the week (Monday 00:00 UTC), holding `ms`.
std::int64_t DayStart(std::int64_t ms);
std::int64_t WeekStart(std::int64_t ms);

}  // namespace contrail::server
