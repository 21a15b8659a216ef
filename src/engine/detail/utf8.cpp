// SPDX-License-Identifier: MIT
#include "engine/detail/utf8.h"

namespace engine {

// Decodes by taking the sequence length from the lead byte, then adding six bits per continuation
// byte. The caller must keep i below s.size(), as IsValidUtf8's loop does, and use cp only after
// true.
bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t extra;
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return false;
  }
  // i + extra is the sequence's last byte, so it must lie inside s before the loop reads it.
  if (i + extra >= s.size()) {
    ++i;
    return false;
  }
  for (size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are not UTF-8.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // For example, C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  uint32_t cp = 0;
  while (i < s.size())
    if (!DecodeUtf8(s, i, cp)) return false;
  return true;
}

}  // namespace engine
