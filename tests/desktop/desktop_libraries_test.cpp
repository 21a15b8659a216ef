// SPDX-License-Identifier: MIT
// SDL2 and libepoxy are opened only when the game opens its window:
// the program is run with a broken copy of one of them first on the library
// path. The window then fails with a message naming that library; a headless
// run never touches it and plays on.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

Outcome RunWithLibraryPath(const fs::path& dir, const fs::path& libraries, const std::string& args) {
  const fs::path err = dir / "err.txt";
  const std::string cmd = "LD_LIBRARY_PATH=" + libraries.string() + " " + CONTRAIL_BINARY + " --data-dir " +
                          (dir / "data").string() + " " + args + " >/dev/null 2>" + err.string();
  const int raw = std::system(cmd.c_str());
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), text.str()};
}

/// A shared library that is certainly here and is none of the three.
fs::path SomeOtherLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

enum class Broken { Empty, Unrelated };

struct Case {
  const char* file;
  Broken broken;
  const char* message;  // what standard error must say
};

TEST(DesktopLibrariesTest, ABrokenLibraryStopsOnlyTheWindowAndIsNamed) {
  const Case cases[] = {
      {"libSDL2-2.0.so.0", Broken::Empty, "libSDL2-2.0.so.0 could not be loaded"},
      {"libepoxy.so.0", Broken::Empty, "libepoxy.so.0 could not be loaded"},
      {"libepoxy.so.0", Broken::Unrelated, "libepoxy.so.0 lacks epoxy_"},
  };
  const TempFolder folder("libraries");
  const fs::path root = folder.Path() / "root";
  const fs::path unrelated = SomeOtherLibrary();
  ASSERT_FALSE(unrelated.empty());
  const fs::path script = folder.Path() / "script.txt";
  TempFolder::Write(script, "frames 2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove_all(root);
    const fs::path libraries = root / "lib";
    fs::create_directories(libraries);
    if (c.broken == Broken::Empty)
      std::ofstream(libraries / c.file).flush();
    else
      fs::copy_file(unrelated, libraries / c.file);

    // Not even a display is needed to find the library missing.
    const Outcome window = RunWithLibraryPath(root, libraries, "--script " + script.string());
    EXPECT_EQ(window.status, 1) << window.err;
    EXPECT_NE(window.err.find(c.message), std::string::npos) << window.err;

    const Outcome headless = RunWithLibraryPath(root, libraries, "--headless --script " + script.string());
    EXPECT_EQ(headless.status, 0) << headless.err;
  }
}

}  // namespace
}  // namespace contrail::test
