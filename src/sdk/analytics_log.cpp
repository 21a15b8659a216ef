// SPDX-License-Identifier: MIT
#include "sdk/analytics_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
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

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void AnalyticsLog::CloseFile() {
  if (writer_) {
    writer_->Drain();
    writer_->Forget(this);
  }
  writer_ = nullptr;
  if (fd_ >= 0) {
    // The lines of the last second are synced as the file closes.
    if (unsynced_) ::fdatasync(fd_);
    ::close(fd_);
  }
  fd_ = -1;
  groupText_.clear();
  {
    std::lock_guard lock(writeMutex_);
    outbox_.clear();
    outboxQueued_ = false;
  }
  unsynced_ = false;
  checked_ = false;
  std::string error;
  uint64_t dropped = 0;
  bool emptied = false;
  {
    std::lock_guard lock(writeMutex_);
    std::swap(error, writeError_);
    std::swap(dropped, dropped_);
    std::swap(emptied, emptied_);
  }
  if (!engine::Runtime::Exists()) return;
  if (!error.empty()) engine::LogError("Analytics: cannot write to '{}': {}", path_, error);
  if (dropped > 0)
    engine::LogError("Analytics: {} line(s) left out of '{}' to leave the disk's room to the saves", dropped,
                     path_);
  if (emptied) engine::LogError("Analytics: '{}' was emptied to make room for a save", path_);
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
  fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  writer_ = &engine::Runtime::Get().GetDiskWriter();
  writer_->GivesSpace(this);
  // Room for a line longer than any the game logs, and for the lines of a
  // busy second (a coin and its events a few times a second on the busiest
  // fields), so that a longer line or a writer a little late allocates nothing.
  line_.reserve(1u << 10);
  groupText_.reserve(64u << 10);
  {
    std::lock_guard lock(writeMutex_);
    outbox_.reserve(64u << 10);
  }
  lastSync_ = SteadySeconds();
  return true;
}

void AnalyticsLog::KeepWriteError(const std::string& error) {
  std::lock_guard lock(writeMutex_);
  if (writeError_.empty()) writeError_ = error;
}

void AnalyticsLog::CutTornLine() {
  checked_ = true;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return;
  fileBytes_ = static_cast<uint64_t>(st.st_size);
  // Back from the end to the last newline: what follows it is a line that
  // a crash or a full disk cut short, which the next line would join.
  char buffer[4096];
  uint64_t end = fileBytes_;
  while (end > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, end));
    if (::pread(fd_, buffer, n, static_cast<off_t>(end - n)) != static_cast<ssize_t>(n)) return;
    size_t i = n;
    while (i > 0 && buffer[i - 1] != '\n') --i;
    if (i > 0) {
      end = end - n + i;
      break;
    }
    end -= n;
  }
  if (end == fileBytes_) return;
  if (::ftruncate(fd_, static_cast<off_t>(end)) == 0) fileBytes_ = end;
}

bool AnalyticsLog::Rotate() {
  const std::string older = path_ + ".1";
  if (std::rename(path_.c_str(), older.c_str()) != 0) return false;
  const int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::rename(older.c_str(), path_.c_str());
    return false;
  }
  // The lines written so far reach the disk with the file they are in.
  if (unsynced_) ::fdatasync(fd_);
  ::dup2(fd, fd_);
  ::close(fd);
  fileBytes_ = 0;
  unsynced_ = false;
  return true;
}

void AnalyticsLog::RunDiskJob(engine::DiskJob& /*job: the lines are the log's own*/) {
  // The group's lines go out together, after its saves.
  std::lock_guard lock(writeMutex_);
  groupText_ += outbox_;
  outbox_.clear();
  outboxQueued_ = false;
}

void AnalyticsLog::EndDiskGroup() {
  if (groupText_.empty() || fd_ < 0) return;
  if (!checked_) CutTornLine();
  const size_t lines = static_cast<size_t>(std::count(groupText_.begin(), groupText_.end(), '\n'));
  auto drop = [&] {
    std::lock_guard lock(writeMutex_);
    dropped_ += lines;
  };
  // The saves' room first: a line that would eat into it is left out.
  struct statvfs fs {};
  if (::fstatvfs(fd_, &fs) == 0 &&
      static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < kReservedBytes + groupText_.size()) {
    drop();
    groupText_.clear();
    return;
  }
  if (fileBytes_ > 0 && fileBytes_ + groupText_.size() > kMaxFileBytes && !Rotate())
    KeepWriteError(std::string("cannot start a new file: ") + std::strerror(errno));
  const uint64_t start = fileBytes_;
  const char* data = groupText_.data();
  size_t size = groupText_.size();
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // Not a torn line left behind: the file goes back to its last whole line.
      if (::ftruncate(fd_, static_cast<off_t>(start)) != 0) checked_ = false;
      fileBytes_ = start;
      if (engine::IsNoSpaceError(error))
        drop();
      else
        KeepWriteError(std::strerror(error));
      groupText_.clear();
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
    fileBytes_ += static_cast<uint64_t>(n);
  }
  groupText_.clear();
  unsynced_ = true;
  const double now = SteadySeconds();
  if (now - lastSync_ >= engine::DiskWriter::kGroupSeconds) {
    ::fdatasync(fd_);
    lastSync_ = now;
    unsynced_ = false;
  }
}

bool AnalyticsLog::ReleaseDiskSpace() {
  if (fd_ < 0) return false;
  // The older file first, then the lines of this one.
  if (::unlink((path_ + ".1").c_str()) == 0) return true;
  if (!checked_) CutTornLine();
  if (fileBytes_ == 0 || ::ftruncate(fd_, 0) != 0) return false;
  fileBytes_ = 0;
  std::lock_guard lock(writeMutex_);
  emptied_ = true;
  return true;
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
  if (!ok) return;
  // Written by the disk writer, in the order logged: the lines wait in a
  // buffer of the log's own, which one job takes whole, so however many
  // lines a group gathers, handing them over allocates nothing.
  bool post = false;
  {
    std::lock_guard lock(writeMutex_);
    outbox_ += line;
    post = !outboxQueued_;
    outboxQueued_ = true;
  }
  if (post) writer_->Post(this, 0, [](engine::DiskJob&) {});
}

}  // namespace sdk
