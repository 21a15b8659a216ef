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
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/bounded_file.h"
#include "engine/detail/utf8.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/std_compat.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// After a failed automatic save, wait this many frames before the next try.
constexpr int kRetryFrames = 120;

/// The double that prints shortest while still reading back as `f`.
double FloatForJson(float f) {
  const std::string shortest = fmt::format("{}", f);
  const double d = std::strtod(shortest.c_str(), nullptr);
  // Near the top of the range the shortest text can lie just past FLT_MAX.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return static_cast<double>(f);
  return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

bool SameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return BitCast<uint32_t>(*fa) == BitCast<uint32_t>(std::get<float>(b));
  return a == b;
}

/// A value as an error message quotes it: at most a short prefix, and a
/// nested value only by its kind (its depth is bounded, its size is not).
std::string Shown(const nlohmann::json& v) {
  constexpr size_t kShown = 40;
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

std::string ShortText(std::string text) {
  constexpr size_t kShown = 160;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

struct BelowBound {
  std::string key;
  int32_t value;
  int32_t min;
};

/// Reads `text` as a preferences file into `out`; throws std::runtime_error
/// saying what is wrong. Integers below their bound are left out and listed
/// in `below`.
template <class Map>
void Parse(const std::string& text, Map& out, const std::vector<std::pair<std::string, int32_t>>& bounds,
           std::vector<BelowBound>& below) {
  nlohmann::json doc;
  try {
    // Nothing deeper than a preferences file can be is built at all, so a
    // value nested thousands deep costs neither stack nor memory.
    doc = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
      if ((event == nlohmann::json::parse_event_t::object_start ||
           event == nlohmann::json::parse_event_t::array_start) &&
          depth >= Preferences::kMaxDepth)
        throw std::runtime_error(fmt::format("values nested more than {} deep", Preferences::kMaxDepth));
      return true;
    });
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(ShortText(fmt::format("not valid JSON: {}", e.what())));
  }
  if (!doc.is_object()) throw std::runtime_error("the top level is not a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& kind = it.key();
    if (kind != "int" && kind != "float" && kind != "string")
      throw std::runtime_error(
          ShortText(fmt::format("unexpected member \"{}\" (expected int, float and string)", kind)));
    if (!it->is_object()) throw std::runtime_error(fmt::format("\"{}\" is not an object", kind));
    for (auto kv = it->begin(); kv != it->end(); ++kv) {
      const std::string& key = kv.key();
      const std::string shownKey = key.size() > 40 ? key.substr(0, 40) + "..." : key;
      const nlohmann::json& v = kv.value();
      std::variant<int32_t, float, std::string> value;
      if (kind == "int") {
        bool ok = false;
        if (v.is_number_unsigned()) {
          const auto u = v.get<uint64_t>();
          ok = u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
          if (ok) value = static_cast<int32_t>(u);
        } else if (v.is_number_integer()) {
          const auto s = v.get<int64_t>();
          ok = s >= std::numeric_limits<int32_t>::min() && s <= std::numeric_limits<int32_t>::max();
          if (ok) value = static_cast<int32_t>(s);
        }
        if (!ok)
          throw std::runtime_error(
              fmt::format("int.{}: expected a 32-bit integer, found {}", shownKey, Shown(v)));
        const int32_t i = std::get<int32_t>(value);
        bool low = false;
        for (const auto& [boundKey, min] : bounds)
          if (boundKey == key && i < min) {
            below.push_back({key, i, min});
            low = true;
          }
        if (low) continue;
      } else if (kind == "float") {
        bool ok = false;
        if (v.is_number()) {
          const double d = v.get<double>();
          // Anything that rounds to a finite float is one: up to FLT_MAX plus half a step.
          constexpr double kMax = std::numeric_limits<float>::max();
          constexpr double kLimit = kMax + 0x1p103;
          ok = std::isfinite(d) && std::fabs(d) < kLimit;
          if (ok) value = static_cast<float>(std::clamp(d, -kMax, kMax));
        }
        if (!ok)
          throw std::runtime_error(
              fmt::format("float.{}: expected a finite float, found {}", shownKey, Shown(v)));
      } else {
        if (!v.is_string())
          throw std::runtime_error(fmt::format("string.{}: expected a text, found {}", shownKey, Shown(v)));
        value = v.get<std::string>();
      }
      if (!out.emplace(key, std::move(value)).second)
        throw std::runtime_error(fmt::format("key \"{}\" is stored under two kinds", shownKey));
    }
  }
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
    std::vector<BelowBound> below;
    try {
      Parse(text, loaded, lowerBounds_, below);
      values_ = std::move(loaded);
      if (!below.empty()) {
        std::string what;
        for (const BelowBound& b : below)
          what += fmt::format("{}int.{} is {}, below {}", what.empty() ? "" : ", ", ShortText(b.key), b.value,
                              b.min);
        KeepCopyAside(text, what);
        // The file without the damaged values replaces it at the next save.
        dirty_ = true;
      }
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

void Preferences::KeepCopyAside(const std::string& text, const std::string& what) {
  for (int n = 1; n < 100000; ++n) {
    const std::string aside = fmt::format("{}.damaged-{}", path_, n);
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    const bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) {
      LogError("Preferences: {}: {}; kept the file as {} and dropped the damaged values", path_, what, aside);
      return;
    }
    ::unlink(aside.c_str());
    break;
  }
  LogError("Preferences: {}: {}; dropped the damaged values (the file could not be copied aside)", path_,
           what);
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
  values_.erase(it);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void Preferences::BuildText() {
  // The text takes turns with the two other buffers of its own (the one
  // handed over, the one being written): each is given this room once, on
  // its first turn here, instead of growing whenever a save is longer than
  // any it held before.
  constexpr size_t kSaveTextRoom = 2048;
  if (saveText_.capacity() < kSaveTextRoom) saveText_.reserve(kSaveTextRoom);
  if (WriteSimpleDocument()) return;
  nlohmann::ordered_json ints = nlohmann::ordered_json::object();
  nlohmann::ordered_json floats = nlohmann::ordered_json::object();
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values_) {
    if (const int32_t* i = std::get_if<int32_t>(&value))
      ints[key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      floats[key] = FloatForJson(*f);
    else
      texts[key] = std::get<std::string>(value);
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["int"] = std::move(ints);
  doc["float"] = std::move(floats);
  doc["string"] = std::move(texts);
  saveText_ = doc.dump() + "\n";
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

bool Preferences::WriteSimpleDocument() {
  for (const auto& [key, value] : values_) {
    if (std::holds_alternative<float>(value) || !IsAsciiText(key)) return false;
    if (const std::string* text = std::get_if<std::string>(&value); text && !IsAsciiText(*text)) return false;
  }
  saveText_.clear();
  saveText_ += "{\"int\":{";
  bool first = true;
  for (const auto& [key, value] : values_) {
    const int32_t* i = std::get_if<int32_t>(&value);
    if (!i) continue;
    if (!first) saveText_ += ',';
    first = false;
    AppendJsonText(saveText_, key);
    saveText_ += ':';
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, *i);
    saveText_.append(digits, written.ptr);
  }
  saveText_ += "},\"float\":{},\"string\":{";
  first = true;
  for (const auto& [key, value] : values_) {
    const std::string* text = std::get_if<std::string>(&value);
    if (!text) continue;
    if (!first) saveText_ += ',';
    first = false;
    AppendJsonText(saveText_, key);
    saveText_ += ':';
    AppendJsonText(saveText_, *text);
  }
  saveText_ += "}}\n";
  return true;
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
