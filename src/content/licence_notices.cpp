// SPDX-License-Identifier: MIT
#include "content/licence_notices.h"

namespace contrail::content {

// Built once, on the first call, and kept for the program's life, so the reference and any view
// into it stay valid. Each line is written with a newline, even a last one that had none.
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

std::string FlowingLicenceNotices() {
  std::string out;
  std::string_view field;  // of the paragraph's lines now read
  bool joinable = false;   // the line before may take the next one
  const std::string& text = LicenceNotices();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    // The search comes first, so front() is never called on an empty line. A blank line is no
    // continuation: it clears the field and stops joining across paragraphs.
    const bool continues = line.find_first_not_of(' ') != std::string_view::npos && line.front() == ' ';
    if (!continues) {
      const size_t colon = line.find(':');
      // With no colon the field is empty, so the test below never reaches colon + 1 with npos.
      field = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
      out.append(line);
      out.push_back('\n');
      // A comment's first words run on; a licence's name does not.
      joinable = field == "Comment" && colon + 1 < line.size();
      continue;
    }
    const std::string_view words = line.substr(line.find_first_not_of(' '));
    const bool item = (words.front() >= '0' && words.front() <= '9') || words.front() == '-';
    if (joinable && !item && field != "Copyright") {
      // joinable is true only after a line was written, so the character replaced is that line's
      // newline.
      out.back() = ' ';
      out.append(words);
    } else {
      out.append(line);
    }
    out.push_back('\n');
    // A list item may also take the next line, so its wrapped text joins it.
    joinable = words.back() != '.' && words.back() != ':';
  }
  return out;
}

}  // namespace contrail::content
