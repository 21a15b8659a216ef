// SPDX-License-Identifier: MIT
#include "ui/licences_screen.h"

#include "engine/text.h"
#include "ui/popup_controller.h"

namespace contrail {

namespace {

/// Characters, not bytes: a name may hold a letter beyond ASCII.
size_t Length(std::string_view s) {
  // NextCodepoint moves i past one whole character, so a two-byte "é" adds 1 to n.
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) engine::NextCodepoint(s, i);
  return n;
}

/// The byte where the first `count` characters of `s` end.
size_t BytesOf(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < s.size(); ++n) engine::NextCodepoint(s, i);
  return i;
}

}  // namespace

// Blank lines inside the text are kept, but a final line break adds none: "a\n\nb\n" gives "a", ""
// and "b". Empty text gives no lines. Expects columns to be at least 1, as each cut must take
// something off the line.
std::vector<std::string> WrapLines(std::string_view text, size_t columns) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (end == text.size() && line.empty()) break;
    // The indent is capped at half the width so that continuation lines keep room for text: 30
    // leading spaces at 40 columns are continued with 20.
    const std::string indent(line.substr(0, line.find_first_not_of(' ') == std::string_view::npos
                                                ? 0
                                                : std::min(line.find_first_not_of(' '), columns / 2)));
    bool first = true;
    while (true) {
      // The first piece still holds its own leading spaces; later pieces have lost theirs and get
      // the indent instead.
      const std::string lead = first ? std::string() : indent;
      const size_t room = columns - Length(lead);
      if (Length(line) <= room) {
        out.push_back(lead + std::string(line));
        break;
      }
      const size_t cut = BytesOf(line, room);
      // A space exactly at the cut counts, so "hello brave world" at 11 columns breaks after
      // "brave" and fills the line.
      size_t space = line.rfind(' ', cut);
      // Breaking within the leading spaces would give a blank piece, so the word is cut instead:
      // "abcdefghij" at 4 columns gives "abcd", "efgh", "ij".
      if (space == std::string_view::npos || space <= line.find_first_not_of(' ')) space = cut;
      out.push_back(lead + std::string(line.substr(0, space)));
      line = line.substr(space);
      line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
      first = false;
    }
  }
  return out;
}

// Expects rows to be at least 1. With 30 rows, 65 lines make pages of 30, 30 and 5.
void LicencesScreen::SetText(std::string_view text, size_t columns, size_t rows) {
  pages_.clear();
  const std::vector<std::string> lines = WrapLines(text, columns);
  for (size_t i = 0; i < lines.size(); i += rows) {
    std::string page;
    for (size_t j = i; j < lines.size() && j < i + rows; ++j) page += lines[j] + "\n";
    pages_.push_back(std::move(page));
  }
  // Empty text still gets one blank page, so the label reads "1 / 1".
  if (pages_.empty()) pages_.emplace_back();
  page_ = 0;
  Show();
}

void LicencesScreen::Open() {
  if (!popupController) return;
  popupController->Close(PopupTitle::Settings);
  popupController->Open(PopupTitle::Licences);
  page_ = 0;
  Show();
}

void LicencesScreen::Close() {
  if (!popupController) return;
  popupController->Close(PopupTitle::Licences);
  popupController->Open(PopupTitle::Settings);
}

void LicencesScreen::NextPage() {
  // Adding to page_ rather than subtracting from the unsigned size keeps this false when there are
  // no pages.
  if (page_ + 1 < pages_.size()) ++page_;
  Show();
}

void LicencesScreen::PreviousPage() {
  if (page_ > 0) --page_;
  Show();
}

void LicencesScreen::Show() {
  if (pages_.empty()) return;
  if (body) body->text = pages_[page_];
  if (pageLabel) pageLabel->text = std::to_string(page_ + 1) + " / " + std::to_string(pages_.size());
}

}  // namespace contrail
