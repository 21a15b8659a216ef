// SPDX-License-Identifier: MIT
#include "engine/log.h"

#include <spdlog/spdlog.h>

#include <cstdio>

#include "engine/runtime.h"

namespace engine {

Log::Log() = default;
Log::~Log() = default;

void Log::Write(LogLevel level, const std::string& text) {
  if (level == LogLevel::Error) ++errors_;
  if (console_) {
    if (level == LogLevel::Error)
      spdlog::error("{}", text);
    else
      spdlog::info("{}", text);
  } else if (errorsToStderr_ && level == LogLevel::Error) {
    std::fprintf(stderr, "contrail: error: %s\n", text.c_str());
  }
  listeners.Invoke(level, text);
}

void LogInfo(const std::string& text) { Runtime::Get().GetLog().Write(LogLevel::Info, text); }
void LogError(const std::string& text) { Runtime::Get().GetLog().Write(LogLevel::Error, text); }

}  // namespace engine
