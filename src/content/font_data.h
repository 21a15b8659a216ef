// SPDX-License-Identifier: MIT
#pragma once
/// The interface font carried inside the program: DejaVu Sans as TrueType
/// bytes, cut down to the characters the atlas draws (render/font_ranges.h).
/// The build makes its source from the installed font (scripts/embed-font).

#include <span>

namespace contrail::content {

/// TrueType data that lives as long as the program; never empty.
std::span<const unsigned char> BundledFont();

}  // namespace contrail::content
