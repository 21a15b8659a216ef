// SPDX-License-Identifier: MIT
#pragma once
/// The interface's fonts carried inside the program, as the build cuts them
/// (scripts/embed-font): DejaVu Sans for the characters the game draws outside
/// its string tables and for every table in Latin, Cyrillic or Greek script,
/// and Noto Sans CJK in Japanese and in Chinese forms for those two tables.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace contrail::content {

struct FontFace {
  /// The language whose table this face draws ("ja"); empty for a face every
  /// language draws with.
  std::string_view language;
  /// TrueType or OpenType data that lives as long as the program; empty for a
  /// face kept in a file of its own (`file`), which the page fetches only
  /// when its language is chosen.
  std::span<const unsigned char> data;
  /// The characters it holds, ascending.
  std::span<const uint32_t> characters;
  /// Its file's name among the build's faces ("ja.otf"), or empty.
  std::string_view file;
};

/// Every face, in the order an atlas looks for a character in them: the
/// Latin face first (never empty), then each language's own, then the small
/// faces that draw only the languages' own names.
std::span<const FontFace> BundledFaces();

/// The faces a language's texts are drawn with, in BundledFaces' order:
/// every language's, then its own (a face kept apart among them, with empty
/// data, for the front end to load).
std::vector<FontFace> FacesFor(std::string_view language);

/// The first face's data: DejaVu Sans; never empty.
std::span<const unsigned char> BundledFont();

}  // namespace contrail::content
