#pragma once
/// The interface font carried inside the program: DejaVu Sans, regular and
/// bold, as TrueType bytes (Latin letters and common punctuation only).

#include <span>

namespace contrail::content {

/// TrueType data that lives as long as the program; never empty.
std::span<const unsigned char> BundledFont();
std::span<const unsigned char> BundledBoldFont();

}  // namespace contrail::content
