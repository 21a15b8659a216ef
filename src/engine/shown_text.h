// SPDX-License-Identifier: MIT
#pragma once
/// Outside text (a script's word, a command-line value, a key of a file) as
/// an error message shows it: a terminal prints the message, so no byte of
/// the text reaches it raw unless it is printable UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// `text` with every control character (NUL included, and DEL) and every
/// byte that is not part of UTF-8 written as \xNN, cut after `maxBytes` of
/// the text with "..." (never inside a character).
std::string ShownText(std::string_view text, size_t maxBytes);

}  // namespace engine
