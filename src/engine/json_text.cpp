// SPDX-License-Identifier: MIT
#include "engine/json_text.h"

namespace engine {

// Appends text to a caller's string as a quoted JSON string, one byte at a time, and tests
// separately whether text is pure ASCII. The writer does not run that test itself.
bool IsAsciiText(std::string_view text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

void AppendJsonText(std::string& out, std::string_view text, JsonControls controls) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool named = controls == JsonControls::Named;
  out += '"';
  for (char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (named && ch == '\b') {
          out += "\\b";
        } else if (named && ch == '\f') {
          out += "\\f";
        } else if (static_cast<unsigned char>(ch) < 0x20) {
          // Only bytes below 0x20 get here, so two hex digits after the zeros are enough: 0x1f
          // ends in 1f. The unsigned cast keeps bytes from 0x80 up out where char is signed.
          out += "\\u00";
          out += kHex[(ch >> 4) & 0xF];
          out += kHex[ch & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace engine
