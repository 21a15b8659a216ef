// SPDX-License-Identifier: MIT
#pragma once
/// UTF-8 decoding shared by the preferences (which refuse text that is not
/// UTF-8) and the reading of labels (NextCodepoint in engine/text.h, which
/// gives a replacement mark for it).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

/// Decodes the code point that starts at `i` into `cp` and moves `i` past it.
/// A sequence that is not UTF-8 (a stray or truncated byte, an overlong form,
/// a surrogate, a value past U+10FFFF) gives false and moves `i` by one byte.
bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp);

/// True when all of `s` is UTF-8.
bool IsValidUtf8(std::string_view s);

}  // namespace engine
