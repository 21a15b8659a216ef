// SPDX-License-Identifier: MIT
#pragma once
/// The game's licence and the notices of the libraries in the program: the
/// package's copyright file, compiled in, so the program shows the same words
/// wherever it was installed from.

#include <string>
#include <string_view>

namespace contrail::content {

/// packaging/copyright as it is (Debian's machine-readable format).
std::string_view CopyrightFile();

/// The same for reading: a lone " ." as the empty line it stands for.
const std::string& LicenceNotices();

/// LicenceNotices with the file's prose flowing: a line of a comment or a
/// licence's text is joined to the one it continues, so a screen can break
/// them to its own width. Copyright holders, list items and paragraphs keep
/// their own lines.
std::string FlowingLicenceNotices();

}  // namespace contrail::content
