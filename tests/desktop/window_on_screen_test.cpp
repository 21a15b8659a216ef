// SPDX-License-Identifier: MIT
// The game's window on virtual X screens of several sizes (Xvfb), with and
// without a window manager (Openbox): the first window fits the screen, a
// remembered place off the screen is not restored, the window's class is the
// desktop entry's, and fullscreen draws for the window's real size each way.
// Skipped where Xvfb is not installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"

extern char** environ;

namespace desktop {
namespace {

bool Installed(const char* path) { return access(path, X_OK) == 0; }

pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

/// Runs a command and gives what it printed (a fixed command of the test's
/// own, through the shell).
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
    pclose(p);
  }
  return out;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

/// An X server of the given size for this test alone (it picks a free
/// display number), optionally with a window manager; the game's windows
/// open on it.
class VirtualScreen {
 public:
  VirtualScreen(int width, int height, bool windowManager) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    server_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen",
                     "0", std::to_string(width) + "x" + std::to_string(height) + "x24"},
                    &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (windowManager) {
      manager_ = Spawn({"/usr/bin/openbox"});
      // Running once it names itself on the root window.
      for (int i = 0;
           i < 100 && Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos;
           ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~VirtualScreen() {
    Stop(manager_);
    Stop(server_);
  }
  bool Up() const { return !display_.empty(); }

 private:
  pid_t server_ = -1, manager_ = -1;
  std::string display_;
};

/// Lets SDL take in the X server's answers for a moment, the window's
/// sizes refreshed after each, as the game's loop does.
void Settle(DesktopWindow& window) {
  for (int i = 0; i < 30; ++i) {
    SDL_Event e;
    while (sdl::PollEvent(&e)) {
    }
    window.Refresh();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

/// The window's size as the X server has it (xwininfo), "WxH".
std::string RealSize() {
  const std::string info = Output("xwininfo -name Contrail");
  auto field = [&](const char* name) {
    const size_t at = info.find(name);
    return at == std::string::npos ? std::string("?")
                                   : std::to_string(std::atoi(info.c_str() + at + std::string(name).size()));
  };
  return field("Width: ") + "x" + field("Height: ");
}

std::string DrawnSize(const DesktopWindow& window) {
  const auto size = window.Viewport().DrawableSize();
  return std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
}

std::unique_ptr<DesktopWindow> OpenOn(DesktopWindow::Options options) {
  options.vsync = false;
  std::string error;
  auto window = DesktopWindow::Open(options, error);
  EXPECT_TRUE(window) << error;
  if (window) Settle(*window);
  return window;
}

#define NEEDS_XVFB() \
  if (!Installed("/usr/bin/Xvfb") || !Installed("/usr/bin/xwininfo")) GTEST_SKIP() << "no Xvfb here"

TEST(WindowOnScreenTest, FirstWindowIsTheLargestPortraitOneTheScreenHolds) {
  NEEDS_XVFB();
  for (auto [width, height, expected] :
       {std::tuple{1366, 768, "405x720"}, std::tuple{2560, 1440, "765x1360"}}) {
    VirtualScreen screen(width, height, false);
    ASSERT_TRUE(screen.Up());
    DesktopWindow::Options first;
    first.width = first.height = 0;
    auto window = OpenOn(first);
    ASSERT_TRUE(window);
    EXPECT_EQ(RealSize(), expected) << width << "x" << height;
    EXPECT_EQ(DrawnSize(*window), expected);
    // Docks tie the window to the desktop entry by its class.
    EXPECT_NE(Output("xprop -name Contrail WM_CLASS").find("\"com.contrail.game\""), std::string::npos);
  }
}

TEST(WindowOnScreenTest, ARememberedPlaceOffTheScreenIsNotRestored) {
  NEEDS_XVFB();
  VirtualScreen screen(1366, 768, false);
  ASSERT_TRUE(screen.Up());
  DesktopWindow::Options remembered;
  remembered.remembered = remembered.placed = true;
  remembered.width = 540;
  remembered.height = 720;
  remembered.x = 3000;  // on a second display, since unplugged
  remembered.y = 100;
  auto window = OpenOn(remembered);
  ASSERT_TRUE(window);
  int x = 0, y = 0, w = 0, h = 0;
  window->WindowedPlace(x, y, w, h);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 720);
  EXPECT_GE(x, 0);
  EXPECT_LE(x + w, 1366);
  EXPECT_GE(y, 0);
}

TEST(WindowOnScreenTest, FullscreenDrawsForTheWindowsRealSizeWithAndWithoutAWindowManager) {
  NEEDS_XVFB();
  for (bool manager : {false, true}) {
    if (manager && !Installed("/usr/bin/openbox")) continue;
    VirtualScreen screen(1080, 1920, manager);
    ASSERT_TRUE(screen.Up());
    DesktopWindow::Options options;
    options.width = 540;
    options.height = 960;
    auto window = OpenOn(options);
    ASSERT_TRUE(window);
    const std::string windowed = RealSize();
    EXPECT_EQ(windowed, "540x960") << "window manager: " << manager;
    for (int round = 0; round < 2; ++round) {
      window->ToggleFullscreen();
      Settle(*window);
      EXPECT_TRUE(window->Fullscreen());
      EXPECT_EQ(RealSize(), "1080x1920") << "window manager: " << manager << ", round " << round;
      EXPECT_EQ(DrawnSize(*window), RealSize()) << "window manager: " << manager << ", round " << round;
      window->ToggleFullscreen();
      Settle(*window);
      EXPECT_FALSE(window->Fullscreen());
      EXPECT_EQ(RealSize(), windowed) << "window manager: " << manager << ", round " << round;
      EXPECT_EQ(DrawnSize(*window), RealSize()) << "window manager: " << manager << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace desktop
