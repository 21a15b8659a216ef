#include "content/licence_notices.h"

namespace contrail::content {

const std::string& LicenceNotices() {
  static const std::string text = [] {
    const std::string_view file = CopyrightFile();
    std::string out;
    out.reserve(file.size());
    size_t at = 0;
    while (at < file.size()) {
      size_t end = file.find('\n', at);
      if (end == std::string_view::npos) end = file.size();
      std::string_view line = file.substr(at, end - at);
      if (line == " .") line = {};
      out.append(line);
      out.push_back('\n');
      at = end + 1;
    }
    return out;
  }();
  return text;
}

}  // namespace contrail::content
