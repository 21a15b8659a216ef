// SPDX-License-Identifier: MIT
// Where a run keeps its saves: the player's folder for the window, a folder of
// its own for a headless run, and the paths that cannot be a data folder.
#include "app/data_home.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/game_session.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using contrail::app::DataDirFrom;
using contrail::test::TempFolder;

TEST(DataHomeTest, FolderFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::string userHome;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME first", "/x/data", "/home/p", "/home/db", "/x/data/contrail"},
      {"relative XDG_DATA_HOME ignored", "x/data", "/home/p", "", "/home/p/.local/share/contrail"},
      {"empty XDG_DATA_HOME ignored", "", "/home/p", "", "/home/p/.local/share/contrail"},
      {"HOME unset: the user database", nullptr, nullptr, "/home/db", "/home/db/.local/share/contrail"},
      {"empty HOME: the user database", "rel", "", "/home/db", "/home/db/.local/share/contrail"},
      {"no home anywhere", nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DataDirFrom(c.xdg, c.home, c.userHome), c.expected) << c.name;
}

// With no HOME at all the folder comes from the user database, not from the
// current folder.
TEST(DataHomeTest, HomeUnsetReadsTheUserDatabase) {
  const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  const std::string dir = contrail::app::DefaultDataDir();
  if (!saved.empty()) ::setenv("HOME", saved.c_str(), 1);
  if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/') << dir;
  EXPECT_TRUE(dir.ends_with("/.local/share/contrail")) << dir;
}

struct Outcome {
  int status = -1;
  std::string err;
};

/// Runs the program from `/` with `env` (env(1)'s words) and `args`.
Outcome RunFrom(const TempFolder& folder, const std::string& env, const std::string& args) {
  const std::string cmd = "cd / && env " + env + " " + CONTRAIL_BINARY + " " + args + " >" +
                          folder.File("out") + " 2>" + folder.File("err");
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), TempFolder::Read(folder.File("err"))};
}

/// Every file under `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    files[fs::relative(e.path(), dir).string()] =
        e.is_regular_file() ? TempFolder::Read(e.path()) : "<folder>";
  return files;
}

// An autopilot run given no --data-dir plays in a scratch folder, removes it,
// and leaves the player's saves as they were, byte for byte.
TEST(DataHomeTest, HeadlessRunLeavesThePlayersFolderAlone) {
  const TempFolder folder("player");
  const fs::path home = folder.Path() / "home";
  const fs::path tmp = folder.Path() / "tmp";
  fs::create_directories(tmp);
  // The player's folder, made by a run of the game there.
  const std::string env = "-u XDG_DATA_HOME HOME=" + home.string() + " TMPDIR=" + tmp.string();
  const fs::path saves = home / ".local" / "share" / "contrail";
  ASSERT_EQ(
      RunFrom(folder, env, "--headless --autopilot --games 1 --seed 5 --data-dir " + saves.string()).status,
      0);
  TempFolder::Write(saves / "prefs.json.damaged-1", "kept aside");
  const auto before = Snapshot(home);
  ASSERT_GT(before.size(), 4u);

  const Outcome played = RunFrom(folder, env, "--headless --autopilot --games 2 --seed 9");
  EXPECT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(Snapshot(home), before);
  EXPECT_TRUE(fs::is_empty(tmp)) << "the run's own folder is left behind";

  // A run that ends on an error removes its folder too; so does one with no HOME.
  EXPECT_EQ(RunFrom(folder, env, "--headless --scene /nonexistent.json").status, 2);
  EXPECT_EQ(
      RunFrom(folder, "-u HOME -u XDG_DATA_HOME TMPDIR=" + tmp.string(), "--headless --max-seconds 1").status,
      0);
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(Snapshot(home), before);
}

/// A folder path of `length` characters under `base`, in parts short enough
/// for the file system.
std::string PathOfLength(const fs::path& base, size_t length) {
  std::string p = base.string();
  while (p.size() < length) p += "/" + std::string(std::min<size_t>(60, length - p.size() - 1), 'd');
  return p;
}

// Paths that cannot hold the game's files are refused at the start, with a
// message; the longest allowed keeps its scores in the database.
TEST(DataHomeTest, EmptyAndLongDataFolders) {
  const TempFolder folder("long");
  const std::string atLimit = PathOfLength(folder.Path(), contrail::app::kMaxDataDirLength);
  const std::string overLimit = PathOfLength(folder.Path() / "o", contrail::app::kMaxDataDirLength + 1);
  struct Case {
    std::string dataDir;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"''", 2, "--data-dir: expected a folder, not an empty path"},
      {overLimit, 2,
       "the data folder's path is 488 characters long; the game's files need one of at most 487"},
      {atLimit, 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome r = RunFrom(folder, "", "--headless --autopilot --games 2 --data-dir " + c.dataDir);
    EXPECT_EQ(r.status, c.status) << c.dataDir.size() << ": " << r.err;
    if (c.message.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(overLimit));
  // Both games' scores reached the database.
  EXPECT_EQ(std::system(("sqlite3 " + atLimit + "/game_services.db 'select count(*) from scores' >" +
                         folder.File("count") + " 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(TempFolder::Read(folder.File("count")), "2\n");
}

}  // namespace
