// SPDX-License-Identifier: MIT
#include "app/json_line.h"

#include <cmath>
#include <cstdio>

#include "engine/json_text.h"

namespace contrail::app {

// Writes the comma before a member rather than after it, so the object never ends in a stray
// comma. Key calls it, so a value must not be added without its key.
void JsonLine::Sep() {
  if (!first_) text_ += ',';
  first_ = false;
}

// The key goes in as it stands, without escaping, so it must hold no quote, backslash or control
// character.
JsonLine& JsonLine::Key(const char* key) {
  Sep();
  text_ += '"';
  text_ += key;
  text_ += "\":";
  return *this;
}

JsonLine& JsonLine::Str(const char* key, const std::string& value) {
  Key(key);
  text_ += Quote(value);
  return *this;
}

JsonLine& JsonLine::Int(const char* key, long long value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Num(const char* key, double value) {
  Key(key);
  text_ += Number(value);
  return *this;
}

JsonLine& JsonLine::Bool(const char* key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Raw(const char* key, const std::string& json) {
  Key(key);
  text_ += json;
  return *this;
}

std::string JsonLine::Number(double v) {
  // JSON has no form for NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  // A small negative such as -0.0004 rounds to "-0.000"; it is written like plain zero.
  if (std::string(buf) == "-0.000") return "0.000";
  return buf;
}

std::string JsonLine::Quote(const std::string& s) {
  std::string out;
  // Traces have always spelt backspace and form feed by number.
  engine::AppendJsonText(out, s, engine::JsonControls::Numbered);
  return out;
}

}  // namespace contrail::app
