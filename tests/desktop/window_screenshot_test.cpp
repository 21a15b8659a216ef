// The game in a real window (under Xvfb, or SDL's offscreen driver) plays a
// short script and takes screenshots; the pictures must show the game.

#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace contrail::test {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

/// Runs `args` (no shell in between) with `extraEnv` added; the exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") envText.emplace_back(*e);
  // The OpenGL driver keeps blocks it never frees; in a sanitizer build the
  // game's own exit must not fail on them (the other tests check our leaks).
  envText.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top first
  bool Load(const fs::path& file) {
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<size_t>(width) * height * 3);
    stbi_image_free(data);
    return true;
  }
  const uint8_t* At(int x, int yFromTop) const {
    return &rgb[(static_cast<size_t>(yFromTop) * width + x) * 3];
  }
  /// Share of the pixels in the box that pass `test`.
  template <class F>
  double Share(int x0, int y0, int x1, int y1, F test) const {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hit += test(At(x, y)) ? 1 : 0;
    return all ? static_cast<double>(hit) / all : 0.0;
  }
};

bool Green(const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2] + 15; }
bool White(const uint8_t* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; }

std::vector<std::string> ScreenshotFiles(const fs::path& trace) {
  std::vector<std::string> files;
  std::ifstream in(trace);
  std::string line;
  const std::string key = "\"file\":\"";
  while (std::getline(in, line)) {
    if (line.find("\"ev\":\"screenshot\"") == std::string::npos) continue;
    const size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const size_t end = line.find('"', at + key.size());
    files.push_back(line.substr(at + key.size(), end - at - key.size()));
  }
  return files;
}

TEST(WindowScreenshotTest, MenuAndPlayArePicturesOfTheGame) {
  const TempFolder folder("window");
  const fs::path& dir = folder.Path();
  {
    std::ofstream script(dir / "play.txt");
    script << "frames 10\nclick AcceptPolicyButton\nwait 1\nkey s\nframes 2\n"
              "click PlayButton\nwait 5\nkey s\nframes 2\n";
  }
  std::vector<std::string> game = {CONTRAIL_BINARY,
                                   "--window",
                                   "540x960",
                                   "--data-dir",
                                   (dir / "data").string(),
                                   "--script",
                                   (dir / "play.txt").string(),
                                   "--trace",
                                   (dir / "trace.txt").string()};
  std::vector<std::string> args, env = {"SDL_AUDIODRIVER=dummy"};
  if (OnPath("xvfb-run")) {
    args = {"xvfb-run", "-a", "-s", "-screen 0 540x960x24"};
  } else {
    env.push_back("SDL_VIDEODRIVER=offscreen");
  }
  args.insert(args.end(), game.begin(), game.end());
  const int status = RunProgram(args, env);
  const std::vector<std::string> shots = ScreenshotFiles(dir / "trace.txt");
  if (status == 1 && shots.empty()) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(status, 0);
  ASSERT_EQ(shots.size(), 2u);

  Picture menu, play;
  ASSERT_TRUE(menu.Load(dir / "data" / shots[0])) << shots[0];
  ASSERT_TRUE(play.Load(dir / "data" / shots[1])) << shots[1];
  ASSERT_EQ(play.width, 540);
  ASSERT_EQ(play.height, 960);

  // Not blank: a picture of one colour has no spread.
  long long spread = 0;
  for (size_t i = 3; i < play.rgb.size(); i += 3 * 97)
    spread += std::abs(int(play.rgb[i]) - int(play.rgb[0]));
  EXPECT_GT(spread, 1000);

  // The ground fills most of the view in play.
  EXPECT_GT(play.Share(0, 0, play.width, play.height, Green), 0.4);
  // The plane, which the camera follows, sits near the middle: not ground.
  EXPECT_GT(play.Share(200, 360, 340, 520, [](const uint8_t* p) { return !Green(p); }), 0.02);
  // The score label in white at the top middle.
  EXPECT_GT(play.Share(200, 60, 340, 200, White), 0.01);

  // Menu and play differ.
  long long diff = 0;
  for (size_t i = 0; i < play.rgb.size() && i < menu.rgb.size(); ++i)
    diff += std::abs(int(play.rgb[i]) - int(menu.rgb[i]));
  EXPECT_GT(diff / static_cast<double>(play.rgb.size()), 8.0);
}

}  // namespace
}  // namespace contrail::test
