// SPDX-License-Identifier: MIT
#pragma once
/// The analytics sink as the game sees it: named events with named 64-bit
/// integer parameters.

#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

struct AnalyticsParameter {
  std::string name;
  int64_t value = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace sdk
