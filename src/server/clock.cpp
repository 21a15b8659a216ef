// SPDX-License-Identifier: MIT
#include "server/clock.h"

#include <cstdio>
#include <ctime>

namespace contrail::server {

namespace {
// Turns millisecond times into UTC text and finds the day or week that holds them, rounding down
// throughout so that times before 1970 work too.
constexpr std::int64_t kDayMs = 86'400'000;

// C++ division rounds toward zero; this rounds down, so -1 ms becomes second -1 and 999 ms.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

std::string FormatTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(ms, 1000));
  const int millis = static_cast<int>(ms - static_cast<std::int64_t>(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return text;
}

std::int64_t DayStart(std::int64_t ms) { return FloorDiv(ms, kDayMs) * kDayMs; }

std::int64_t WeekStart(std::int64_t ms) {
  // 1970-01-01 was a Thursday: Monday is three days later in the cycle.
  const std::int64_t days = FloorDiv(ms, kDayMs);
  // Day 0 gives 3, so its week starts on day -3; adding 7 keeps the remainder from being negative
  // for earlier days.
  const std::int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
  return (days - sinceMonday) * kDayMs;
}

}  // namespace contrail::server
