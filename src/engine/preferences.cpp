// SPDX-License-Identifier: MIT
#include "engine/preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/bounded_file.h"
#include "engine/detail/utf8.h"
#include "engine/log.h"
#include "engine/preferences_text.h"
#include "engine/shown_text.h"
#include "engine/std_compat.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// After a failed automatic save, wait this many frames before the next try.
constexpr int kRetryFrames = 120;

bool SameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return BitCast<uint32_t>(*fa) == BitCast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::string ShortText(std::string text) {
  constexpr size_t kShown = 160;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Preferences::~Preferences() {
  if (dirty_ && writable_ && !path_.empty()) Save();
  // Shutdown waits for the writer: whatever was handed over reaches the disk.
  Flush();
  if (writer_) writer_->Forget(this);
  ReportBackgroundFailure();
}

void Preferences::Flush() {
  if (writer_) writer_->Drain();
}

void Preferences::Open(const std::string& filePath) {
  // Changes made before a re-bind belong to the old file.
  if (dirty_ && writable_ && !path_.empty()) Save();
  Flush();
  // No retry of the old file runs once the store is bound anew.
  if (writer_) writer_->Forget(this);
  values_.clear();
  otherKeys_ = 0;
  dirty_ = false;
  durableRequested_ = false;
  retryCountdown_ = 0;
  {
    std::lock_guard lock(handOffMutex_);
    failedText_.clear();
    backgroundError_.clear();
    lastWriteFailed_ = false;
    handedText_.reserve(DiskWriter::kTextRoom);
  }
  path_ = filePath;
  {
    const fs::path parent = fs::path(path_).parent_path();
    folderPath_ = parent.empty() ? "." : parent.string();
  }
  writable_ = true;

  const fs::path path(filePath);
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec)
      LogError("Preferences: cannot create the folder {}: {}", path.parent_path().string(), ec.message());
  }
  RemoveStaleTemporaries();

  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return;

  std::string problem;
  std::string text;
  if (ec) {
    problem = fmt::format("cannot be read: {}", ec.message());
  } else if (st.type() != fs::file_type::regular) {
    problem = "is not a regular file";
  } else if (!ReadBoundedFile(filePath, kMaxFileBytes, text, problem)) {
    text.clear();
  }
  if (problem.empty()) {
    Map loaded;
    PreferencesReadResult read;
    try {
      ReadPreferencesText(text, readRules_, loaded, read);
      values_ = std::move(loaded);
      otherKeys_ = read.otherKeys;
      if (!read.below.empty()) {
        std::string what;
        for (const PreferencesReadResult::BelowBound& b : read.below)
          what += fmt::format("{}int.{} is {}, below {}", what.empty() ? "" : ", ", ShownText(b.key, 160),
                              b.value, b.min);
        KeepCopyAside(text, what);
        // The file without the damaged values replaces it at the next save.
        dirty_ = true;
      }
      if (read.overflowCount > 0) KeepOverflowAside(read.overflow, read.overflowCount);
      return;
    } catch (const std::exception& e) {
      problem = fmt::format("is not a preferences file ({})", e.what());
    }
  }
  text.clear();
  text.shrink_to_fit();
  SetAside(problem);
}

void Preferences::RemoveStaleTemporaries() {
  // Temporaries of a save that a crash cut short: only this copy of the game
  // uses the folder (it holds the folder's lock), so none is in use.
  const std::string prefix = fs::path(path_).filename().string() + ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(folderPath_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
  }
}

std::string Preferences::WriteAside(const char* kind, const std::string& text) const {
  for (int n = 1; n < 100000; ++n) {
    std::string aside = fmt::format("{}.{}-{}", path_, kind, n);
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    const bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) return aside;
    ::unlink(aside.c_str());
    break;
  }
  return {};
}

void Preferences::KeepCopyAside(const std::string& text, const std::string& what) {
  const std::string aside = WriteAside("damaged", text);
  if (!aside.empty()) {
    LogError("Preferences: {}: {}; kept the file as {} and dropped the damaged values", path_, what, aside);
    return;
  }
  LogError("Preferences: {}: {}; dropped the damaged values (the file could not be copied aside)", path_,
           what);
}

void Preferences::KeepOverflowAside(const std::string& text, size_t count) {
  const std::string aside = WriteAside("overflow", text);
  if (!aside.empty()) {
    LogError("Preferences: {} holds more than the {} keys the game keeps; kept the {} others aside in {}",
             path_, kMaxKeys, count, aside);
    // The file without them replaces it at the next save.
    dirty_ = true;
    return;
  }
  // Saving now would drop what could not be kept aside: the file stays as it is.
  writable_ = false;
  LogError(
      "Preferences: {} holds more than the {} keys the game keeps, and the {} others could not be kept "
      "aside; the file is left as it is and this run's changes will not be saved",
      path_, kMaxKeys, count);
}

bool Preferences::Peek(const std::string& filePath) {
  values_.clear();
  otherKeys_ = 0;
  std::string text;
  std::string problem;
  std::error_code ec;
  if (fs::status(filePath, ec).type() != fs::file_type::regular ||
      !ReadBoundedFile(filePath, kMaxFileBytes, text, problem))
    return false;
  Map loaded;
  PreferencesReadResult read;
  try {
    ReadPreferencesText(text, readRules_, loaded, read);
  } catch (const std::exception&) {
    return false;
  }
  values_ = std::move(loaded);
  otherKeys_ = read.otherKeys;
  return true;
}

void Preferences::SetAside(const std::string& what) {
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    const std::string aside = fmt::format("{}.damaged-{}", path_, n);
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    fs::rename(path_, aside, ec);
    if (!ec) {
      LogError("Preferences: {} {}; kept it as {} and started from empty preferences", path_, what, aside);
      return;
    }
    break;
  }
  // The damaged file stays where it is, so saving over it would destroy it.
  writable_ = false;
  LogError(
      "Preferences: {} {} and could not be moved aside ({}); started from empty preferences, "
      "which will not be saved",
      path_, what, ec ? ec.message() : "no free name");
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t Preferences::GetInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float Preferences::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Preferences::GetString(std::string_view key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void Preferences::Put(std::string_view key, Value value) {
  if (!IsValidUtf8(key)) {
    LogError("Preferences: a key that is not valid UTF-8 cannot be stored");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    if (!IsGameKey(key)) {
      if (otherKeys_ >= kMaxKeys) {
        LogError(
            "Preferences: \"{}\" was not stored: the store holds {} keys besides the game's own, the most it "
            "keeps",
            ShownText(key, 40), otherKeys_);
        return;
      }
      ++otherKeys_;
    }
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

void Preferences::SetInt(std::string_view key, int32_t value) { Put(key, value); }

void Preferences::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    LogError("Preferences: cannot store {} under \"{}\": only finite floats can be saved", value, key);
    return;
  }
  Put(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    LogError("Preferences: the text for \"{}\" is not valid UTF-8 and was not stored", key);
    return;
  }
  Put(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  if (!IsGameKey(key)) --otherKeys_;
  values_.erase(it);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  otherKeys_ = 0;
  dirty_ = true;
}

void Preferences::BuildText() {
  // The text takes turns with the two other buffers of its own (the one
  // handed over, the one being written): each is given this room once, on
  // its first turn here, instead of growing whenever a save is longer than
  // any it held before.
  constexpr size_t kSaveTextRoom = 2048;
  if (saveText_.capacity() < kSaveTextRoom) saveText_.reserve(kSaveTextRoom);
  WritePreferencesText(values_, saveText_);
}

bool Preferences::Save() {
  durableRequested_ = false;
  if (!dirty_) {
    ReportBackgroundFailure();
    return true;
  }
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }
  if (!writable_) return false;

  BuildText();
  std::string error;
  bool ok = false;
  if (writer_) {
    // Written by the writer like every other save, so that no older text
    // can land after this one; the frame waits for it here.
    HandOver();
    writer_->Drain();
    std::lock_guard lock(handOffMutex_);
    ok = !lastWriteFailed_;
    if (!ok) std::swap(error, backgroundError_);
    backgroundError_.clear();
  } else {
    ok = WriteFile(saveText_, error);
  }
  if (!ok) {
    LogError("Preferences: could not save {}: {}; the changes are kept and will be saved later", path_,
             ShortText(error));
    if (!writer_) return false;
  }
  dirty_ = false;  // with a writer, a failed text stays with it and is tried again
  retryCountdown_ = 0;
  return ok;
}

void Preferences::ReportBackgroundFailure() {
  if (!writer_) return;
  std::string error;
  {
    std::lock_guard lock(handOffMutex_);
    // A failure that a later write made good lost nothing.
    if (lastWriteFailed_) std::swap(error, backgroundError_);
    backgroundError_.clear();
  }
  if (!error.empty())
    LogError("Preferences: could not save {}: {}; the changes are kept and will be saved later", path_,
             ShortText(error));
}

void Preferences::HandOver() {
  bool post = false;
  {
    std::lock_guard lock(handOffMutex_);
    // The text changes places with the one not taken yet, if any: the
    // latest wins, and both buffers keep their room.
    std::swap(handedText_, saveText_);
    post = !handedQueued_;
    handedQueued_ = true;
  }
  if (post) writer_->Post(this, 0, [](DiskJob&) {});
}

void Preferences::SaveInBackground() {
  if (!writer_) {
    Save();
    return;
  }
  if (!dirty_) return;
  if (path_.empty()) {
    dirty_ = false;
    return;
  }
  if (!writable_) return;
  BuildText();
  HandOver();
  dirty_ = false;
}

void Preferences::SaveIfDirty() {
  if (durableRequested_) {
    // What the player paid for or chose is on disk before the frame ends.
    if (!Save()) retryCountdown_ = kRetryFrames;
    return;
  }
  if (!dirty_) return;
  if (!writer_) {
    if (retryCountdown_ > 0) {
      --retryCountdown_;
      return;
    }
    if (!Save()) retryCountdown_ = kRetryFrames;
    return;
  }
  SaveInBackground();
}

bool Preferences::WriteMakingRoom(const std::string& text, std::string& error) {
  if (WriteFile(text, error)) return true;
  if (!IsNoSpaceError(writeErrno_)) return false;
  // The saves come first: what the log holds goes before them, a piece at a
  // time, until the save fits or nothing is left to give.
  writer_->NoteDiskFull();
  while (writer_->FreeSpaceForSave())
    if (WriteFile(text, error)) return true;
  return false;
}

bool Preferences::SaveBeforeExit(std::string& why, bool& noSpace) {
  durableRequested_ = false;
  noSpace = false;
  if (path_.empty() || !writable_) {
    // Memory only, or a damaged file kept in place (reported when it was found).
    dirty_ = false;
    return true;
  }
  if (!writer_) {
    if (!dirty_) return true;
    BuildText();
    if (WriteFile(saveText_, why)) {
      dirty_ = false;
      return true;
    }
    noSpace = IsNoSpaceError(writeErrno_);
    return false;
  }
  if (dirty_) {
    BuildText();
    HandOver();
    dirty_ = false;
  }
  writer_->Drain();
  // No retry of the writer's runs past this, so the failed text is tried
  // once more here.
  writer_->Forget(this);
  RetryDiskWork();
  std::lock_guard lock(handOffMutex_);
  if (!lastWriteFailed_) return true;
  why = backgroundError_;
  backgroundError_.clear();  // the caller tells it, once
  noSpace = lastWriteNoSpace_;
  return false;
}

void Preferences::RunDiskJob(DiskJob& /*job: the text is the preferences' own*/) {
  {
    std::lock_guard lock(handOffMutex_);
    std::swap(writingText_, handedText_);
    handedQueued_ = false;
  }
  std::string error;
  const bool ok = WriteMakingRoom(writingText_, error);
  {
    std::lock_guard lock(handOffMutex_);
    lastWriteFailed_ = !ok;
    lastWriteNoSpace_ = !ok && IsNoSpaceError(writeErrno_);
    if (ok) {
      failedText_.clear();
      return;
    }
    backgroundError_ = error;
    failedText_ = writingText_;
  }
  // Outside the hand-over lock: the writer's retry lock is always taken first.
  writer_->WantRetry(this);
}

bool Preferences::RetryDiskWork() {
  std::string text;
  {
    std::lock_guard lock(handOffMutex_);
    // A newer text is on its way: it replaces the failed one.
    if (handedQueued_ || !lastWriteFailed_) return false;
    text = failedText_;
  }
  std::string error;
  const bool ok = WriteMakingRoom(text, error);
  std::lock_guard lock(handOffMutex_);
  if (!ok) {
    backgroundError_ = error;
    lastWriteNoSpace_ = IsNoSpaceError(writeErrno_);
    return !handedQueued_;
  }
  // The retried text may have been superseded meanwhile; a newer one is queued then.
  if (failedText_ == text) {
    failedText_.clear();
    lastWriteFailed_ = false;
  }
  return false;
}

bool Preferences::WriteFile(const std::string& text, std::string& error) {
  // Write a whole new file beside the old one and rename it over, so a crash
  // at any moment leaves either the old file or the new one, never a mix.
  // The temporary is this save's own: a new name, created here and now, and
  // never a link that something else left in its place.
  std::string& temp = tempName_;  // its room is kept, so a save allocates nothing
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp.assign(path_);
    fmt::format_to(std::back_inserter(temp), ".tmp-{}-{}", ::getpid(), ++tempCounter_);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    writeErrno_ = errno;
    error = fmt::format("cannot create {}: {}", temp, std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, text.data(), text.size());
  if (!ok) {
    writeErrno_ = errno;
    error = fmt::format("cannot write {}: {}", temp, std::strerror(errno));
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    writeErrno_ = errno;
    error = fmt::format("cannot flush {}: {}", temp, std::strerror(errno));
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErrno_ = errno;
    error = fmt::format("cannot close {}: {}", temp, std::strerror(errno));
  }
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
    ok = false;
    writeErrno_ = errno;
    error = fmt::format("cannot replace it: {}", std::strerror(errno));
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable. The new file is in place either way, so a
  // folder that cannot be synced is not a failed save.
  const int dfd = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
