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

}  // namespace contrail::content
