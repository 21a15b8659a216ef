// SPDX-License-Identifier: MIT
// The program as a player gets it: moved out of the build tree into an
// installed layout, run from another folder, finding its data at run time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit status, or 128 plus the signal number if a
// signal ended it, and the full text of both output streams.
struct Result {
  int status = -1;
  std::string out, err;
};

// A file that can't be opened reads as an empty string, so a missing trace shows up as a failed
// search in the test and not as an exception.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class InstalledLayoutTest : public ::testing::Test {
 protected:
  // Run changes into this folder first, so it has to exist before any test body starts.
  void SetUp() override { fs::create_directories(root_ / "elsewhere"); }

  /// prefix/games/contrail with prefix/share/contrail/{assets,docs}.
  fs::path Install(const std::string& prefix, bool withData = true) {
    const fs::path p = root_ / prefix;
    fs::create_directories(p / "games");
    // copy_file throws when the target exists, so a test can install under a given prefix only
    // once. The copy keeps the permission bits, which leaves it executable.
    fs::copy_file(CONTRAIL_BINARY, p / "games" / "contrail");
    if (withData) {
      for (const char* d : {"assets", "docs"}) {
        // The recursive copy creates only the last folder of its target path, so share/contrail
        // has to be made beforehand.
        fs::create_directories(p / "share" / "contrail" / d);
        fs::copy(fs::path(CONTRAIL_SOURCE_DIR) / d, p / "share" / "contrail" / d,
                 fs::copy_options::recursive);
      }
    }
    return p;
  }

  /// Runs `env program args` from the folder "elsewhere".
  Result Run(const fs::path& program, const std::string& args, const std::string& env = "") {
    // The variable is unset first and `env` comes after, so a value from the developer's shell
    // can't leak in while a test can still set its own. Both output files are overwritten by each
    // run.
    const std::string cmd = "cd " + (root_ / "elsewhere").string() + " && env -u CONTRAIL_DATA_DIR " + env +
                            " " + program.string() + " " + args + " >" + (root_ / "out").string() + " 2>" +
                            (root_ / "err").string();
    // std::system returns a wait status, not the exit code: an exit with 2 has to be unpacked by
    // WEXITSTATUS before it compares equal to 2.
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), Read(root_ / "out"),
            Read(root_ / "err")};
  }

  // Must stay above root_, which is bound to this object's path: members are initialised in the
  // order they are declared.
  const contrail::test::TempFolder folder_{"layout"};
  const fs::path& root_ = folder_.Path();
};

TEST_F(InstalledLayoutTest, VersionComesFromTheProject) {
  const Result r = Run(CONTRAIL_BINARY, "--version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("contrail ") + CONTRAIL_VERSION + "\n");
}

// Installed, the game plays from any folder and its policy links open the
// installed pages, not the checkout it was built from.
TEST_F(InstalledLayoutTest, InstalledGameFindsItsDataAndOpensTheInstalledPages) {
  const fs::path prefix = Install("usr");
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the program reads it.
  std::ofstream(root_ / "script.txt") << "wait 0.2\nclick PrivacyButton\nclick TermsButton\n";
  const Result r = Run(prefix / "games" / "contrail", "--headless --data-dir " + (root_ / "data").string() +
                                                          " --script " + (root_ / "script.txt").string() +
                                                          " --trace " + (root_ / "trace.jsonl").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = Read(root_ / "trace.jsonl");
  // The expected links use the prefix with symbolic links resolved, so they still match where the
  // temporary folder is reached through one.
  const std::string docs = "file://" + fs::canonical(prefix).string() + "/share/contrail/docs/";
  EXPECT_NE(trace.find("\"url\":\"" + docs + "privacy.html\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("\"url\":\"" + docs + "terms.html\""), std::string::npos) << trace;
  EXPECT_EQ(trace.find(CONTRAIL_SOURCE_DIR), std::string::npos) << "a link into the checkout";
}

TEST_F(InstalledLayoutTest, MissingDataNamesEveryPlaceLooked) {
  const fs::path prefix = Install("bare", false);
  // --data-dir is where the run keeps its saves; the data missing here is the installed assets and
  // docs, which it doesn't affect.
  const std::string headless = "--headless --autopilot --games 1 --data-dir " + (root_ / "data").string();
  struct Case {
    std::string env;
    std::vector<std::string> named;
  };
  const fs::path real = fs::canonical(prefix);
  // With the variable unset, the message must name both places derived from the program's own
  // location and the variable itself. With it set to a folder that doesn't exist, the message must
  // name that folder.
  for (const Case& c :
       {Case{"", {(real / "games").string(), (real / "share" / "contrail").string(), "CONTRAIL_DATA_DIR"}},
        Case{"CONTRAIL_DATA_DIR=" + (root_ / "nowhere").string(), {(root_ / "nowhere").string()}}}) {
    const Result r = Run(prefix / "games" / "contrail", headless, c.env);
    EXPECT_EQ(r.status, 2) << c.env;
    EXPECT_NE(r.err.find("cannot find the game's data"), std::string::npos) << r.err;
    for (const std::string& name : c.named)
      EXPECT_NE(r.err.find(name), std::string::npos) << name << "\n" << r.err;
  }
}

TEST_F(InstalledLayoutTest, DataFolderFromTheEnvironmentWins) {
  const fs::path prefix = Install("bare", false);
  const fs::path data = Install("other");
  // The "bare" prefix holds the program alone, and the test above shows that layout ending with
  // status 2. A finished game here therefore means the data came from the "other" prefix, through
  // the variable.
  const Result r = Run(prefix / "games" / "contrail",
                       "--headless --autopilot --games 1 --data-dir " + (root_ / "data").string(),
                       "CONTRAIL_DATA_DIR=" + (data / "share" / "contrail").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("summary: 1 games"), std::string::npos) << r.out;
}

}  // namespace
