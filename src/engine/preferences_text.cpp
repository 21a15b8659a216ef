// SPDX-License-Identifier: MIT
#include "engine/preferences_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/json_text.h"
#include "engine/shown_text.h"

namespace engine {

namespace {

// Turns the text of a preferences file into a map of typed values and turns such a map back into
// text. Reading is event-driven: ReadPreferencesText runs the JSON parser over a Reader, whose
// callbacks track depth, kind and key, check each value and store it, set it aside as overflow or
// report it as below a bound. Damage ends the read with a std::runtime_error. WritePreferencesText
// emits the same three-object shape, and FloatForJson keeps floats short in the file yet exact
// when read back.
constexpr size_t kShownKey = 40;

std::string MessageText(std::string text) {
  constexpr size_t kShown = 160;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

// Throws rather than returning false, so the first damage found stops the parser at once. The bool
// callbacks can end in it without a return value.
[[noreturn]] void Damaged(std::string what) { throw std::runtime_error(MessageText(std::move(what))); }

/// A float's file text into `out`, without allocating.
void AppendFloat(std::string& out, float f) {
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, FloatForJson(f));
  out.append(digits, end);
}

void AppendInt(std::string& out, int32_t i) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, i);
  out.append(digits, written.ptr);
}

/// The three objects of the file, read as the parser hands over each piece:
/// nothing of the file is built but the values it holds, so a file costs
/// time and memory in proportion to its size, however it is nested.
class Reader final : public nlohmann::json::json_sax_t {
 public:
  Reader(const PreferencesReadRules& rules, PreferenceMap& out, PreferencesReadResult& result)
      : rules_(rules), out_(out), result_(result) {}

  /// The keys beyond the bound as a file of their own.
  void FinishOverflow() {
    // Runs after the whole parse, when the three lists are complete. With one overflowing int the
    // text is {"int":{"a":1},"float":{},"string":{}}, a shape this same reader accepts.
    if (result_.overflowCount == 0) return;
    result_.overflow = "{\"int\":{" + overflow_[0] + "},\"float\":{" + overflow_[1] + "},\"string\":{" +
                       overflow_[2] + "}}\n";
  }

  bool null() override { return Scalar("null"); }
  bool boolean(bool val) override { return Scalar(val ? "true" : "false"); }

  // The parser calls this for negative integers; those without a minus sign arrive in
  // number_unsigned, and those too large for 64 bits in number_float. In "float" an integer is
  // accepted, so 1 reads as 1.0f.
  bool number_integer(number_integer_t val) override {
    if (!InKind()) return Scalar(std::to_string(val));
    if (kind_ == 0) {
      if (val < std::numeric_limits<int32_t>::min() || val > std::numeric_limits<int32_t>::max())
        WrongValue(std::to_string(val));
      return PutInt(static_cast<int32_t>(val));
    }
    if (kind_ == 1) return PutFloat(static_cast<double>(val), std::to_string(val));
    WrongValue(std::to_string(val));
  }

  bool number_unsigned(number_unsigned_t val) override {
    if (!InKind()) return Scalar(std::to_string(val));
    if (kind_ == 0) {
      if (val > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) WrongValue(std::to_string(val));
      return PutInt(static_cast<int32_t>(val));
    }
    if (kind_ == 1) return PutFloat(static_cast<double>(val), std::to_string(val));
    WrongValue(std::to_string(val));
  }

  bool number_float(number_float_t val, const string_t& text) override {
    if (!InKind()) return Scalar(text);
    if (kind_ == 1) return PutFloat(val, text);
    WrongValue(text);
  }

  bool string(string_t& val) override {
    if (!InKind()) return Scalar("a text");
    if (kind_ != 2) WrongValue(Quoted(val));
    return Put(std::move(val));
  }

  bool binary(binary_t&) override { return Scalar("binary data"); }

  bool start_object(std::size_t) override { return Open("an object"); }
  bool start_array(std::size_t) override { return Open("an array"); }

  // At depth 1 a key names a kind; at depth 2 it is a preference's key, kept until its value
  // arrives. A kind may be absent, so {} reads as an empty store.
  bool key(string_t& val) override {
    if (depth_ == 1) {
      if (val == "int") {
        kind_ = 0;
      } else if (val == "float") {
        kind_ = 1;
      } else if (val == "string") {
        kind_ = 2;
      } else {
        Damaged(
            fmt::format("unexpected member \"{}\" (expected int, float and string)", ShownText(val, 1000)));
      }
      // One bit per kind: after "int" and "string" the mask is 5, so a second "int" finds bit 0
      // set.
      if (seenKinds_ & (1u << kind_)) Damaged(fmt::format("\"{}\" is given twice", val));
      seenKinds_ |= 1u << kind_;
    } else {
      key_ = std::move(val);
    }
    return true;
  }

  // Back at depth 1, the next key is read as a kind name again.
  bool end_object() override {
    --depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    Damaged(fmt::format("not valid JSON: {}", ex.what()));
  }

 private:
  static constexpr const char* kKinds[] = {"int", "float", "string"};

  /// A value inside one of the three objects.
  bool InKind() const { return depth_ == 2; }

  std::string ShownKey() const { return ShownText(key_, kShownKey); }

  static std::string Quoted(const std::string& text) {
    // Passes on at most 41 bytes for a limit of 40: a longer text still exceeds the limit, but a
    // huge one is not handed over whole.
    return "\"" + ShownText(text.substr(0, kShownKey + 1), kShownKey) + "\"";
  }

  // Needs kind_ and key_ to be set, so it may be called only for a value at depth 2.
  [[noreturn]] void WrongValue(const std::string& found) const {
    static constexpr const char* kExpected[] = {"a 32-bit integer", "a finite float", "a text"};
    std::string shown = found;
    if (shown.size() > kShownKey) shown = shown.substr(0, kShownKey) + "...";
    Damaged(fmt::format("{}.{}: expected {}, found {}", kKinds[kind_], ShownKey(), kExpected[kind_], shown));
  }

  /// A value where the file's shape has no scalar.
  bool Scalar(const std::string& found) {
    if (depth_ == 0) Damaged("the top level is not a JSON object");
    if (depth_ == 1) Damaged(fmt::format("\"{}\" is not an object", kKinds[kind_]));
    WrongValue(found);
  }

  bool Open(const char* what) {
    if (depth_ == 1 && std::string_view(what) != "an object")
      Damaged(fmt::format("\"{}\" is not an object", kKinds[kind_]));
    if (depth_ == 0 && std::string_view(what) != "an object") Damaged("the top level is not a JSON object");
    // Refusing to go deeper here keeps depth_ between 0 and 2.
    if (depth_ == 2) WrongValue(what);
    ++depth_;
    return true;
  }

  // A value below its bound is recorded and skipped while reading goes on, so one bad number does
  // not cost the whole file. With a minimum of 0, -5 is dropped and 0 is kept.
  bool PutInt(int32_t i) {
    bool low = false;
    for (const auto& [boundKey, min] : rules_.lowerBounds)
      if (boundKey == key_ && i < min) {
        result_.below.push_back({key_, i, min});
        low = true;
      }
    if (low) return true;
    return Put(i);
  }

  bool PutFloat(double d, const std::string& text) {
    // Anything that rounds to a finite float is one: up to FLT_MAX plus half a step.
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kLimit = kMax + 0x1p103;
    // The limit itself is refused because that tie would round to infinity.
    if (!std::isfinite(d) || std::fabs(d) >= kLimit) WrongValue(text);
    // Clamped before the cast, since converting a double beyond FLT_MAX to float is undefined.
    // 3.4028235e38 lies just past it and becomes FLT_MAX.
    return Put(static_cast<float>(std::clamp(d, -kMax, kMax)));
  }

  bool Put(PreferenceValue value) {
    auto it = out_.find(key_);
    if (it != out_.end()) {
      // kind_ follows the order of the variant's alternatives, so it can be compared with index()
      // directly.
      if (it->second.index() != static_cast<size_t>(kind_))
        Damaged(fmt::format("key \"{}\" is stored under two kinds", ShownKey()));
      // A key given twice in one object: the last counts, as in any JSON reader.
      it->second = std::move(value);
      return true;
    }
    const bool gameKey = rules_.isGameKey && rules_.isGameKey(key_);
    // Game keys are neither counted nor limited. With maxKeys at 10000, the 10001st other key goes
    // to the overflow.
    if (gameKey || result_.otherKeys < rules_.maxKeys) {
      if (!gameKey) ++result_.otherKeys;
      // key_ is left moved-from, which is fine because the parser delivers a new key before the
      // next value.
      out_.emplace(std::move(key_), std::move(value));
      return true;
    }
    // Past the bound: kept aside, in the text of a file of its own.
    std::string& text = overflow_[kind_];
    if (!text.empty()) text += ',';
    AppendJsonText(text, key_);
    text += ':';
    if (const int32_t* i = std::get_if<int32_t>(&value))
      AppendInt(text, *i);
    else if (const float* f = std::get_if<float>(&value))
      AppendFloat(text, *f);
    else
      AppendJsonText(text, std::get<std::string>(value));
    ++result_.overflowCount;
    return true;
  }

  const PreferencesReadRules& rules_;
  PreferenceMap& out_;
  PreferencesReadResult& result_;
  int depth_ = 0;
  // 0, 1 or 2 for int, float, string; also the index into kKinds, kExpected and overflow_, whose
  // orders must agree.
  int kind_ = 0;
  unsigned seenKinds_ = 0;
  std::string key_;
  std::string overflow_[3];
};

}  // namespace

// Picks the double whose text is short: 0.1f gives 0.1 instead of 0.10000000149011612. Where the
// short form does not convert back to the same float, the exact value is used.
double FloatForJson(float f) {
  char shortest[32];
  const auto written = fmt::format_to_n(shortest, sizeof shortest - 1, "{}", f);
  *written.out = '\0';
  const double d = std::strtod(shortest, nullptr);
  // Near the top of the range the shortest text can lie just past FLT_MAX.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return static_cast<double>(f);
  return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

// On a throw, `out` may already hold some values, so callers read into a temporary map and move it
// only on success.
void ReadPreferencesText(const std::string& text, const PreferencesReadRules& rules, PreferenceMap& out,
                         PreferencesReadResult& result) {
  Reader reader(rules, out, result);
  try {
    nlohmann::json::sax_parse(text, &reader);
  } catch (const nlohmann::json::exception& e) {
    Damaged(fmt::format("not valid JSON: {}", e.what()));
  }
  reader.FinishOverflow();
}

// Makes one pass over the map per kind. Empty kinds are still written, so an empty map gives
// {"int":{},"float":{},"string":{}} and a newline.
void WritePreferencesText(const PreferenceMap& values, std::string& out) {
  out.clear();
  out += "{\"int\":{";
  bool first = true;
  for (const auto& [key, value] : values) {
    const int32_t* i = std::get_if<int32_t>(&value);
    if (!i) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonText(out, key);
    out += ':';
    AppendInt(out, *i);
  }
  out += "},\"float\":{";
  // Reset for each object, or its first member would follow a stray comma.
  first = true;
  for (const auto& [key, value] : values) {
    const float* f = std::get_if<float>(&value);
    if (!f) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonText(out, key);
    out += ':';
    AppendFloat(out, *f);
  }
  out += "},\"string\":{";
  first = true;
  for (const auto& [key, value] : values) {
    const std::string* s = std::get_if<std::string>(&value);
    if (!s) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonText(out, key);
    out += ':';
    AppendJsonText(out, *s);
  }
  out += "}}\n";
}

}  // namespace engine
