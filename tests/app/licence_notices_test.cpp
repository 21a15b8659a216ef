// SPDX-License-Identifier: MIT
// The program's notices are the package's copyright file, word for word, and
// that file speaks for every library the program is built from.
#include "content/licence_notices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/temp_folder.h"

namespace {

using contrail::test::TempFolder;

TEST(LicenceNoticesTest, TheProgramPrintsTheCopyrightFile) {
  const TempFolder folder("licences");
  ASSERT_EQ(std::system((std::string(CONTRAIL_BINARY) + " --licenses >" + folder.File("out")).c_str()), 0);
  std::string expected = TempFolder::Read(std::string(CONTRAIL_SOURCE_DIR) + "/packaging/copyright");
  expected = std::regex_replace(expected, std::regex("\n \\.\n"), "\n\n");
  expected = std::regex_replace(expected, std::regex("\n \\.\n"), "\n\n");
  EXPECT_EQ(TempFolder::Read(folder.File("out")), expected);
  EXPECT_EQ(contrail::content::LicenceNotices(), expected);
}

// Every licence a Files paragraph names has its text in the file, and every
// library the build uses is named with its licence.
TEST(LicenceNoticesTest, EveryLicenceAndLibraryIsThere) {
  const std::string file(contrail::content::CopyrightFile());
  for (const char* licence : {"Expat", "BSD-3-clause", "Zlib", "public-domain",
                              "Expat with embedded exception", "Bitstream-Vera", "OFL-1.1", "curl"})
    EXPECT_NE(file.find(std::string("\nLicense: ") + licence + "\n "), std::string::npos) << licence;
  for (const char* library :
       {"nlohmann-json", "CLI11", "stb_truetype", "stb_image_write", "glm", "Bullet", "SQLite", "spdlog",
        "fmt", "libcurl", "SDL2", "libepoxy", "DejaVu Sans", "Noto Sans CJK"})
    EXPECT_NE(file.find(library), std::string::npos) << library;
  const std::string licence = TempFolder::Read(std::string(CONTRAIL_SOURCE_DIR) + "/LICENSE");
  EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u);
}

}  // namespace
