// SPDX-License-Identifier: MIT
#include "content/data_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace contrail::content {

namespace {

// Reads designer data out of a JSON object key by key and turns anything unexpected into a
// SceneDataError that names the value's path. The typed reads fetch their value through Get, which
// records the key and rejects a missing one, then check type and range before converting. Nested
// objects get readers of their own with a longer path, so errors deep in the data still show where
// they are. Finish compares the recorded keys with those present, so it belongs after the last
// read. The small helpers at the top keep the bounds that are checked equal to the bounds that are
// printed.
std::string Short(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<long long>(v));
  return fmt::format("{:g}", v);
}

bool IsNumber(const nlohmann::json& j) { return j.is_number() && !j.is_boolean(); }

/// The bound as the message shows it: a float bound of 0.1 is 0.1 in the
/// message, so a designer's 0.1 must pass although the float lies just above.
double Shown(double bound) { return std::strtod(Short(bound).c_str(), nullptr); }

// Both ends are included. NaN and infinity fail before the bounds are compared. A float bound of
// 0.1 widens to about 0.1000000015, but prints as 0.1 and is parsed back as the double 0.1, so a
// value of 0.1 passes.
bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= Shown(lo) && v <= Shown(hi); }

}  // namespace

std::string RangeText(double lo, double hi) { return "from " + Short(lo) + " to " + Short(hi); }

DataReader::DataReader(const nlohmann::json& value, std::string path)
    : value_(value), path_(std::move(path)) {
  if (!value_.is_object()) FailAt(path_.empty() ? std::string("(top level)") : path_, "expected an object");
}

std::string DataReader::PathOf(const std::string& key) const {
  return path_.empty() ? key : path_ + "." + key;
}

bool DataReader::Has(const char* key) const { return value_.contains(key); }

void DataReader::FailAt(const std::string& path, const std::string& expected) {
  throw SceneDataError(path + ": " + expected);
}

void DataReader::Fail(const std::string& key, const std::string& expected) const {
  FailAt(PathOf(key), expected);
}

// Keeps each key once however often it is read; Finish searches this list.
void DataReader::Mark(const char* key) {
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
}

const nlohmann::json& DataReader::Get(const char* key) {
  Mark(key);
  auto it = value_.find(key);
  // Fail does not return, so the iterator points at a real member when it is dereferenced below.
  if (it == value_.end()) Fail(key, "missing (required)");
  return *it;
}

float DataReader::Number(const char* key, float lo, float hi) {
  const nlohmann::json& j = Get(key);
  const std::string expected = "expected a number " + RangeText(lo, hi);
  if (!IsNumber(j)) Fail(key, expected);
  const double v = j.get<double>();
  if (!InRange(v, lo, hi)) Fail(key, expected);
  return static_cast<float>(v);
}

// Only an absent key yields the default, which is returned without a range check. A key that is
// present with null or a text goes on to Number and throws.
float DataReader::NumberOr(const char* key, float lo, float hi, float def) {
  if (!Has(key)) {
    Mark(key);
    return def;
  }
  return Number(key, lo, hi);
}

int32_t DataReader::Integer(const char* key, int32_t lo, int32_t hi) {
  const nlohmann::json& j = Get(key);
  const std::string expected = "expected a whole number " + RangeText(lo, hi);
  if (!IsNumber(j)) Fail(key, expected);
  const double v = j.get<double>();
  // The range test comes first, so the cast below always fits in an int32_t. A value written as
  // 3.0 is accepted as 3, while 2.5 differs from its floor and fails.
  if (!InRange(v, lo, hi) || std::floor(v) != v) Fail(key, expected);
  return static_cast<int32_t>(v);
}

bool DataReader::Flag(const char* key) {
  const nlohmann::json& j = Get(key);
  if (!j.is_boolean()) Fail(key, "expected true or false");
  return j.get<bool>();
}

std::string DataReader::Text(const char* key, bool allowEmpty, size_t maxLength) {
  const nlohmann::json& j = Get(key);
  const std::string expected = allowEmpty ? "expected a text" : "expected a text that is not empty";
  if (!j.is_string()) Fail(key, expected);
  std::string s = j.get<std::string>();
  if (!allowEmpty && s.empty()) Fail(key, expected);
  // The size is counted in bytes, so a letter outside ASCII uses up more than one of the limit in
  // UTF-8.
  if (s.size() > maxLength)
    Fail(key, "expected a text of at most " + std::to_string(maxLength) + " characters");
  // The bytes must be unsigned: where char is signed, the bytes of a UTF-8 letter such as é would
  // be negative and would pass for control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) Fail(key, "expected a text without control characters");
  return s;
}

namespace {

// Shared by Pair, Triple and Colour, which differ in length, bounds and wording. The array must
// have exactly N elements, and a bad element is reported under the key of the whole array, without
// its index.
template <size_t N>
std::array<float, N> ReadNumbers(DataReader& r, const nlohmann::json& j, const char* key, float lo, float hi,
                                 const char* what) {
  const std::string expected = std::string("expected ") + what + " of numbers " + RangeText(lo, hi);
  if (!j.is_array() || j.size() != N) r.Fail(key, expected);
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) {
    const nlohmann::json& e = j[i];
    if (!IsNumber(e)) r.Fail(key, expected);
    const double v = e.get<double>();
    if (!InRange(v, lo, hi)) r.Fail(key, expected);
    out[i] = static_cast<float>(v);
  }
  return out;
}

}  // namespace

engine::Vec2 DataReader::Pair(const char* key, float lo, float hi) {
  auto a = ReadNumbers<2>(*this, Get(key), key, lo, hi, "a pair [x, y]");
  return {a[0], a[1]};
}

engine::Vec3 DataReader::Triple(const char* key, float lo, float hi) {
  auto a = ReadNumbers<3>(*this, Get(key), key, lo, hi, "a triple [x, y, z]");
  return {a[0], a[1], a[2]};
}

engine::Vec4 DataReader::Colour(const char* key) {
  auto a = ReadNumbers<4>(*this, Get(key), key, 0.0f, 1.0f, "a colour [r, g, b, a]");
  return {a[0], a[1], a[2], a[3]};
}

// The match is exact, including case, and the first equal name wins. The index counts positions in
// `names`; ReadEnum therefore maps it back through the name, since EnumNames leaves out members
// without one.
int DataReader::Choice(const char* key, const std::vector<std::string>& names) {
  const nlohmann::json& j = Get(key);
  std::string expected = "expected one of ";
  for (size_t i = 0; i < names.size(); ++i) expected += (i ? ", " : "") + names[i];
  if (!j.is_string()) Fail(key, expected);
  const std::string s = j.get<std::string>();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<int>(i);
  Fail(key, expected);
}

// The nested reader keeps its own list of read keys. This reader's Finish looks only at its own
// level, so the nested one needs its own Finish call.
DataReader DataReader::Object(const char* key) {
  const nlohmann::json& j = Get(key);
  if (!j.is_object()) Fail(key, "expected an object");
  return DataReader(j, PathOf(key));
}

std::vector<DataReader> DataReader::Objects(const char* key, size_t minCount, size_t maxCount) {
  const nlohmann::json& j = Get(key);
  const std::string expected =
      "expected a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " objects";
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Fail(key, expected);
  std::vector<DataReader> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    // For example, the third element of "waves" in an object at "Level" is reported as
    // "Level.waves[2]"; counting starts at 0.
    const std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    if (!j[i].is_object()) FailAt(path, "expected an object");
    // Each reader refers to the element inside the parsed document instead of copying it, so the
    // document must outlive the returned list.
    out.emplace_back(j[i], path);
  }
  return out;
}

std::vector<std::string> DataReader::Texts(const char* key, size_t minCount, size_t maxCount,
                                           bool allowEmpty) {
  const nlohmann::json& j = Get(key);
  const std::string expected =
      "expected a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " texts";
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Fail(key, expected);
  std::vector<std::string> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    if (!j[i].is_string()) FailAt(path, "expected a text");
    std::string s = j[i].get<std::string>();
    // An empty entry is reported with its index, whereas a wrong count is reported under the key
    // itself.
    if (!allowEmpty && s.empty()) FailAt(path, "expected a text that is not empty");
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<int32_t> DataReader::Integers(const char* key, size_t minCount, size_t maxCount, int32_t lo,
                                          int32_t hi) {
  const nlohmann::json& j = Get(key);
  const std::string expected =
      "expected a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " whole numbers";
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Fail(key, expected);
  std::vector<int32_t> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    const std::string each = "expected a whole number " + RangeText(lo, hi);
    if (!IsNumber(j[i])) FailAt(path, each);
    const double v = j[i].get<double>();
    // The same test as in Integer, applied to each element: with bounds 1 to 5, a 5 passes, while
    // 6 and 2.5 throw.
    if (!InRange(v, lo, hi) || std::floor(v) != v) FailAt(path, each);
    out.push_back(static_cast<int32_t>(v));
  }
  return out;
}

// Has leaves no mark, so a key that was merely tested for still counts as unknown here.
void DataReader::Finish() const {
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end())
      FailAt(PathOf(it.key()), "unknown key (not a value of the scene)");
  }
}

}  // namespace contrail::content
