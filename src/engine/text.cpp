// SPDX-License-Identifier: MIT
#include "engine/text.h"

#include "engine/detail/utf8.h"

namespace engine {

uint32_t NextCodepoint(std::string_view text, size_t& i) {
  uint32_t cp = 0;
  return DecodeUtf8(text, i, cp) ? cp : 0xFFFD;
}

}  // namespace engine
