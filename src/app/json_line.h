// SPDX-License-Identifier: MIT
#pragma once
/// Builds one compact JSON object with keys in the order they are added (no
/// spaces after ':' or ','), as the trace lines need.

#include <string>

namespace contrail::app {

class JsonLine {
 public:
  JsonLine() : text_("{") {}

  JsonLine& Key(const char* key);
  JsonLine& Str(const char* key, const std::string& value);
  JsonLine& Int(const char* key, long long value);
  /// A number with three decimals (times, positions, volumes).
  JsonLine& Num(const char* key, double value);
  JsonLine& Bool(const char* key, bool value);
  /// Inserts already-formed JSON (an object or array) as the value.
  JsonLine& Raw(const char* key, const std::string& json);

  /// The finished object.
  std::string Done() const { return text_ + "}"; }

  static std::string Quote(const std::string& s);
  static std::string Number(double v);

 private:
  void Sep();
  std::string text_;
  bool first_ = true;
};

}  // namespace contrail::app
