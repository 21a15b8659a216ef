// SPDX-License-Identifier: MIT
// The licences screen shows every word of the notices, in order, in lines
// and pages that fit it, and turns its pages within their count.
#include "ui/licences_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "content/licence_notices.h"
#include "engine/text.h"

namespace {

/// The text without its spaces and line breaks: what a reader must still
/// find, in order, however it is broken (a word too long for a line is cut).
std::string Letters(const std::string& text) {
  std::istringstream in(text);
  std::string letters;
  for (std::string w; in >> w;) letters += w;
  return letters;
}

size_t Characters(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) engine::NextCodepoint(s, i);
  return n;
}

TEST(LicencesScreenTest, WrapsAtSpacesKeepingIndentsAndCutsOnlyLongWords) {
  EXPECT_EQ(contrail::WrapLines("one two three four\n\n  five six seven", 9),
            (std::vector<std::string>{"one two", "three", "four", "", "  five", "  six", "  seven"}));
  EXPECT_EQ(contrail::WrapLines("abcdefghijkl é", 5), (std::vector<std::string>{"abcde", "fghij", "kl é"}));
}

TEST(LicencesScreenTest, EveryWordOfTheNoticesOnPagesThatFit) {
  const std::string notices = contrail::content::FlowingLicenceNotices();
  EXPECT_EQ(Letters(notices), Letters(contrail::content::LicenceNotices()));
  contrail::LicencesScreen screen;
  screen.SetText(notices, 52, 40);
  ASSERT_GT(screen.PageCount(), 1u);
  std::string shown;
  for (size_t p = 0; p < screen.PageCount(); ++p) {
    const std::vector<std::string> lines = contrail::WrapLines(screen.Page(p), 1000);
    EXPECT_LE(lines.size(), 40u) << "page " << p;
    for (const std::string& line : lines) EXPECT_LE(Characters(line), 52u) << line;
    shown += screen.Page(p);
  }
  EXPECT_EQ(Letters(shown), Letters(notices));
}

TEST(LicencesScreenTest, PagesTurnWithinTheirCount) {
  contrail::LicencesScreen screen;
  engine::Text body, page;
  screen.body = &body;
  screen.pageLabel = &page;
  screen.SetText("a\nb\nc\nd\ne", 10, 2);
  EXPECT_EQ(page.text, "1 / 3");
  screen.PreviousPage();
  EXPECT_EQ(body.text, "a\nb\n");
  for (int i = 0; i < 5; ++i) screen.NextPage();
  EXPECT_EQ(screen.CurrentPage(), 2u);
  EXPECT_EQ(body.text, "e\n");
  EXPECT_EQ(page.text, "3 / 3");
}

}  // namespace
