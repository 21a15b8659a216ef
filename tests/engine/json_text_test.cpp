// SPDX-License-Identifier: MIT
#include "engine/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using engine::AppendJsonText;
using engine::JsonControls;

// Checks the JSON string writer in both spellings of control characters against expected text, and
// the named spelling also against the JSON library's own dump. The helper puts one character in
// the buffer first and cuts it off afterwards, so a writer that replaced the buffer would lose its
// opening quote and fail.
std::string Written(const std::string& text, JsonControls controls) {
  std::string out = "x";  // appended to, not replaced
  AppendJsonText(out, text, controls);
  return out.substr(1);
}

TEST(JsonText, EscapesAsTheJsonLibraryOrWithControlsByNumber) {
  struct Case {
    std::string in, named, numbered;
  };
  // Only \b and \f differ between the spellings; \n, \r and \t keep their short names in both, and
  // UTF-8 bytes pass through unescaped.
  const Case cases[] = {
      {"plain", "\"plain\"", "\"plain\""},
      {"say \"hi\" \\", R"("say \"hi\" \\")", R"("say \"hi\" \\")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")", R"("a\nb\rc\td")"},
      {"\b\f", R"("\b\f")", R"("\u0008\u000c")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")", R"("\u0001\u001f")"},
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\"", "\"\xC3\xA9t\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.in, JsonControls::Named), c.named) << c.in;
    EXPECT_EQ(Written(c.in, JsonControls::Numbered), c.numbered) << c.in;
    // Named is the library's own spelling, so a hand-written document reads back the same.
    EXPECT_EQ(Written(c.in, JsonControls::Named), nlohmann::json(c.in).dump()) << c.in;
  }
}

}  // namespace
