// SPDX-License-Identifier: MIT
#include "engine/shown_text.h"

#include <algorithm>
#include <cstdint>

#include "engine/detail/utf8.h"

namespace engine {

std::string ShownText(std::string_view text, size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 8);
  size_t i = 0;
  while (i < text.size()) {
    if (i >= maxBytes) {
      out += "...";
      break;
    }
    const size_t start = i;
    uint32_t cp = 0;
    const bool decoded = DecodeUtf8(text, i, cp);
    if (decoded && cp >= 0x20 && cp != 0x7f && !(cp >= 0x80 && cp < 0xa0)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    // A control character, or a byte of no character: by number, byte by byte.
    for (size_t b = start; b < i; ++b) {
      const auto byte = static_cast<unsigned char>(text[b]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace engine
