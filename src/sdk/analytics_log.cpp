#include "sdk/analytics_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "sdk/platform.h"

namespace sdk {

AnalyticsLog::AnalyticsLog(const AnalyticsLog& other) : engine::Component(other), Analytics(other), path_(other.path_) {}

AnalyticsLog::~AnalyticsLog() {
  Platform::Forget(static_cast<Analytics*>(this));
  CloseFile();
}

void AnalyticsLog::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void AnalyticsLog::SetPath(std::string path) {
  CloseFile();
  path_ = std::move(path);
  failing_ = false;
}

bool AnalyticsLog::EnsureOpen() {
  if (file_) return true;
  if (path_.empty()) return false;
  file_ = std::fopen(path_.c_str(), "ab");
  return file_ != nullptr;
}

std::string AnalyticsLog::Line(const std::string& name, const std::vector<AnalyticsParameter>& parameters,
                               double time) {
  nlohmann::ordered_json line;
  line["name"] = name;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& p : parameters) params[p.name] = p.value;
  line["params"] = std::move(params);
  line["time"] = time;
  // Names come from the game, but a stray byte must not make the line unreadable.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsLog::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  if (parameters.empty()) {
    onEvent.Invoke(name, std::string(), 0);
  } else {
    for (const AnalyticsParameter& p : parameters) onEvent.Invoke(name, p.name, static_cast<long long>(p.value));
  }
  if (path_.empty()) return;

  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string line = Line(name, parameters, now) + "\n";
  bool ok = EnsureOpen();
  int error = ok ? 0 : errno;
  if (ok) {
    // Flushed at once: a crash loses no event that was logged.
    ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (!ok) {
      error = errno;
      CloseFile();
    }
  }
  if (!ok && !failing_) {
    engine::LogError("Analytics: cannot write to '{}': {}", path_, std::strerror(error));
  } else if (ok && failing_) {
    engine::LogInfo("Analytics: writing to '{}' again", path_);
  }
  failing_ = !ok;
}

}  // namespace sdk
