// SPDX-License-Identifier: MIT
#include "engine/log.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <sys/time.h>

#include <ctime>
#else
#include <spdlog/spdlog.h>
#endif

#include "engine/runtime.h"

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// The page's console gets spdlog's default line, written here: spdlog with
// its pattern formatter and registry is a tenth of the page's download for
// two levels and one sink.
void WriteConsole(LogLevel level, const std::string& text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::printf("[%s.%03d] [%s] %s\n", stamp, static_cast<int>(now.tv_usec / 1000),
              level == LogLevel::Error ? "error" : "info", text.c_str());
  std::fflush(stdout);
}
#else
void WriteConsole(LogLevel level, const std::string& text) {
  if (level == LogLevel::Error)
    spdlog::error("{}", text);
  else
    spdlog::info("{}", text);
}
#endif

}  // namespace

Log::Log() = default;
Log::~Log() = default;

void Log::Write(LogLevel level, const std::string& text) {
  if (level == LogLevel::Error) ++errors_;
  if (console_) {
    WriteConsole(level, text);
  } else if (errorsToStderr_ && level == LogLevel::Error) {
    std::fprintf(stderr, "contrail: error: %s\n", text.c_str());
  }
  listeners.Invoke(level, text);
}

void LogInfo(const std::string& text) { Runtime::Get().GetLog().Write(LogLevel::Info, text); }
void LogError(const std::string& text) { Runtime::Get().GetLog().Write(LogLevel::Error, text); }

}  // namespace engine
