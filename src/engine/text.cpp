// SPDX-License-Identifier: MIT
#include "engine/text.h"

#include <algorithm>

#include "engine/detail/utf8.h"

namespace engine {

float FloorFontSize(float fontSize) {
  constexpr float kLegible = 32.0f;
  return std::max(fontSize * 0.7f, std::min(fontSize, kLegible));
}

uint32_t NextCodepoint(std::string_view text, size_t& i) {
  uint32_t cp = 0;
  return DecodeUtf8(text, i, cp) ? cp : 0xFFFD;
}

}  // namespace engine
