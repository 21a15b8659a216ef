// SPDX-License-Identifier: MIT
#pragma once
/// JSON text written by hand where building a JSON tree would allocate in
/// play: the same bytes as the JSON library's compact dump, for ASCII text.

#include <string>
#include <string_view>

namespace engine {

/// True when every byte is below 0x80: text the writer below spells exactly
/// as the library would (other text needs its UTF-8 checks).
bool IsAsciiText(std::string_view text);

/// How the control characters that JSON also names (backspace, form feed)
/// are written: by name, as the JSON library does, or by number.
enum class JsonControls { Named, Numbered };

/// Appends `text` (ASCII; other bytes pass as they are) as a quoted JSON
/// string: quotes and backslashes escaped, control characters as \n \r \t,
/// \b \f (or \u0008 \u000c when Numbered) or \u00xx.
void AppendJsonText(std::string& out, std::string_view text, JsonControls controls = JsonControls::Named);

}  // namespace engine
