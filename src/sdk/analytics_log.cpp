#include "sdk/analytics_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "sdk/platform.h"

namespace sdk {

AnalyticsLog::AnalyticsLog(const AnalyticsLog& other)
    : engine::Component(other), Analytics(other), path_(other.path_) {}

AnalyticsLog::~AnalyticsLog() {
  Platform::Forget(static_cast<Analytics*>(this));
  CloseFile();
}

void AnalyticsLog::CloseFile() {
  if (writer_) writer_->Drain();
  writer_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::string error;
  {
    std::lock_guard lock(writeMutex_);
    std::swap(error, writeError_);
  }
  if (!error.empty() && engine::Runtime::Exists())
    engine::LogError("Analytics: cannot write to '{}': {}", path_, error);
}

void AnalyticsLog::SetPath(std::string path) {
  CloseFile();
  path_ = std::move(path);
  failing_ = false;
}

bool AnalyticsLog::EnsureOpen() {
  if (fd_ >= 0) return true;
  if (path_.empty()) return false;
  // Appended to, never replaced: a link in its place is not followed.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  writer_ = &engine::Runtime::Get().GetDiskWriter();
  return true;
}

void AnalyticsLog::RunDiskJob(engine::DiskJob& job) {
  const char* data = job.text.data();
  size_t size = job.text.size();
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::lock_guard lock(writeMutex_);
      if (writeError_.empty()) writeError_ = std::strerror(errno);
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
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

bool AnalyticsLog::AppendPlainLine(std::string& out, const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters, double time) {
  if (!engine::IsAsciiText(name)) return false;
  for (const AnalyticsParameter& p : parameters)
    if (!engine::IsAsciiText(p.name)) return false;
  // A repeated parameter name keeps its first place and its last value, as in
  // the JSON object that `Line` builds.
  for (size_t i = 0; i < parameters.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (parameters[j].name == parameters[i].name) return false;
  if (!std::isfinite(time)) return false;
  out += "{\"name\":";
  engine::AppendJsonText(out, name);
  out += ",\"params\":{";
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out += ',';
    engine::AppendJsonText(out, parameters[i].name);
    fmt::format_to(std::back_inserter(out), ":{}", parameters[i].value);
  }
  out += "},\"time\":";
  // The shortest text that reads back as the same number, as the JSON
  // library writes it: a whole number keeps a ".0".
  const size_t start = out.size();
  fmt::format_to(std::back_inserter(out), "{}", time);
  if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
  out += '}';
  return true;
}

void AnalyticsLog::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  if (parameters.empty()) {
    onEvent.Invoke(name, std::string(), 0);
  } else {
    for (const AnalyticsParameter& p : parameters)
      onEvent.Invoke(name, p.name, static_cast<long long>(p.value));
  }
  if (path_.empty()) return;

  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string& line = line_;
  line.clear();
  if (!AppendPlainLine(line, name, parameters, now)) line = Line(name, parameters, now);
  line += '\n';
  const bool ok = EnsureOpen();
  if (!ok && !failing_) {
    engine::LogError("Analytics: cannot write to '{}': {}", path_, std::strerror(errno));
  } else if (ok && failing_) {
    engine::LogInfo("Analytics: writing to '{}' again", path_);
  }
  failing_ = !ok;
  // Written by the disk writer, in the order logged; the line changes
  // places with the job's text, so both keep their room.
  if (ok) writer_->Post(this, 0, [&](engine::DiskJob& job) { std::swap(job.text, line); });
}

}  // namespace sdk
