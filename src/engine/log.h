// SPDX-License-Identifier: MIT
#pragma once
/// The log at two levels, through spdlog (natively), with listeners (traces hear it).

#include <fmt/format.h>

#include <string>

#include "engine/delegate.h"

namespace engine {

enum class LogLevel { Info, Error };

class Log {
 public:
  Log();
  ~Log();

  void Write(LogLevel level, const std::string& text);
  /// Console output on or off (listeners hear every line either way).
  void SetConsole(bool on) { console_ = on; }
  /// With the console off, error lines still go to standard error (headless
  /// runs, whose standard output may be the trace).
  void SetErrorsToStandardError(bool on) { errorsToStderr_ = on; }
  /// Heard for every line, after it is written.
  MulticastDelegate<LogLevel, const std::string&> listeners;

  /// Number of error lines so far (tests read it).
  int ErrorCount() const { return errors_; }

 private:
  bool console_ = true;
  bool errorsToStderr_ = false;
  int errors_ = 0;
};

/// Writes through the current runtime's log.
void LogInfo(const std::string& text);
void LogError(const std::string& text);

template <class... A>
void LogInfo(fmt::format_string<A...> f, A&&... args) {
  LogInfo(fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void LogError(fmt::format_string<A...> f, A&&... args) {
  LogError(fmt::format(f, std::forward<A>(args)...));
}

}  // namespace engine
