#include "engine/preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include "engine/std_compat.h"
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/utf8.h"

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

/// Reads `text` as a preferences file into `out`; throws std::runtime_error
/// saying what is wrong.
template <class Map>
void Parse(const std::string& text, Map& out) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(fmt::format("not valid JSON: {}", e.what()));
  }
  if (!doc.is_object()) throw std::runtime_error("the top level is not a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& kind = it.key();
    if (kind != "int" && kind != "float" && kind != "string")
      throw std::runtime_error(
          fmt::format("unexpected member \"{}\" (expected int, float and string)", kind));
    if (!it->is_object()) throw std::runtime_error(fmt::format("\"{}\" is not an object", kind));
    for (auto kv = it->begin(); kv != it->end(); ++kv) {
      const std::string& key = kv.key();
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
          throw std::runtime_error(fmt::format("int.{}: expected a 32-bit integer, found {}", key, v.dump()));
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
          throw std::runtime_error(fmt::format("float.{}: expected a finite float, found {}", key, v.dump()));
      } else {
        if (!v.is_string())
          throw std::runtime_error(fmt::format("string.{}: expected a text, found {}", key, v.dump()));
        value = v.get<std::string>();
      }
      if (!out.emplace(key, std::move(value)).second)
        throw std::runtime_error(fmt::format("key \"{}\" is stored under two kinds", key));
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
}

void Preferences::Open(const std::string& filePath) {
  // Changes made before a re-bind belong to the old file.
  if (dirty_ && writable_ && !path_.empty()) Save();
  values_.clear();
  dirty_ = false;
  retryCountdown_ = 0;
  path_ = filePath;
  tempPath_ = path_ + ".tmp";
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

  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return;

  std::string problem;
  std::string text;
  if (ec) {
    problem = fmt::format("cannot be read: {}", ec.message());
  } else if (st.type() != fs::file_type::regular) {
    problem = "is not a regular file";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    if (in) buf << in.rdbuf();
    if (!in || in.bad()) {
      problem = fmt::format("cannot be read: {}", std::strerror(errno));
    } else {
      text = std::move(buf).str();
    }
  }
  if (problem.empty()) {
    Map loaded;
    try {
      Parse(text, loaded);
      values_ = std::move(loaded);
      return;
    } catch (const std::exception& e) {
      problem = fmt::format("is not a preferences file ({})", e.what());
    }
  }
  SetAside(problem);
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

bool Preferences::Save() {
  if (!dirty_) return true;
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }
  if (!writable_) return false;

  if (!WriteSimpleDocument()) {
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

  std::string error;
  if (!WriteFile(saveText_, error)) {
    LogError("Preferences: could not save {}: {}; the changes are kept and will be saved later", path_,
             error);
    return false;
  }
  dirty_ = false;
  retryCountdown_ = 0;
  return true;
}

bool Preferences::WriteSimpleDocument() {
  for (const auto& [key, value] : values_) {
    if (std::holds_alternative<float>(value) || !IsAsciiText(key)) return false;
    if (const std::string* text = std::get_if<std::string>(&value); text && !IsAsciiText(*text))
      return false;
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

bool Preferences::WriteFile(const std::string& text, std::string& error) const {
  // Write a whole new file beside the old one and rename it over, so a crash
  // at any moment leaves either the old file or the new one, never a mix.
  const std::string& temp = tempPath_;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = fmt::format("cannot create {}: {}", temp, std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, text.data(), text.size());
  if (!ok) error = fmt::format("cannot write {}: {}", temp, std::strerror(errno));
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = fmt::format("cannot flush {}: {}", temp, std::strerror(errno));
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = fmt::format("cannot close {}: {}", temp, std::strerror(errno));
  }
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
    ok = false;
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

void Preferences::SaveIfDirty() {
  if (!dirty_) return;
  if (retryCountdown_ > 0) {
    --retryCountdown_;
    return;
  }
  if (!Save()) retryCountdown_ = kRetryFrames;
}

}  // namespace engine
