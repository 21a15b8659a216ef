// SPDX-License-Identifier: MIT
// The game in a real window (under Xvfb, or SDL's offscreen driver) plays a
// short script and takes screenshots; the pictures must show the game.

#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

/// Plays `script` in a 540x960 window (under Xvfb where there is one) and
/// loads the screenshots it took, in order. Skips where no window opens.
struct WindowRun {
  int status = -1;
  std::vector<Picture> shots;
  std::string trace;
};

WindowRun PlayInWindow(const fs::path& dir, const std::string& script, const std::string& prefs = "",
                       const std::vector<std::string>& more = {}) {
  {
    std::ofstream out(dir / "play.txt");
    out << script;
  }
  if (!prefs.empty()) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << prefs;
  }
  std::vector<std::string> game = {CONTRAIL_BINARY,
                                   "--data-dir",
                                   (dir / "data").string(),
                                   "--script",
                                   (dir / "play.txt").string(),
                                   "--trace",
                                   (dir / "trace.txt").string()};
  game.insert(game.end(), more.begin(), more.end());
  std::vector<std::string> args, env = {"SDL_AUDIODRIVER=dummy"};
  if (OnPath("xvfb-run")) {
    args = {"xvfb-run", "-a", "-s", "-screen 0 540x960x24"};
  } else {
    env.push_back("SDL_VIDEODRIVER=offscreen");
  }
  args.insert(args.end(), game.begin(), game.end());
  WindowRun run;
  run.status = RunProgram(args, env);
  std::ifstream in(dir / "trace.txt");
  run.trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  for (const std::string& file : ScreenshotFiles(dir / "trace.txt")) {
    run.shots.emplace_back();
    if (!run.shots.back().Load(dir / "data" / file)) run.shots.pop_back();
  }
  return run;
}

/// Mean brightness of each row of the picture, over the columns left and
/// right of its middle (where the plane's contrails stand still).
std::vector<double> RowMeans(const Picture& p) {
  std::vector<double> m(static_cast<size_t>(p.height), 0.0);
  const int left = p.width * 37 / 100, right = p.width * 63 / 100;
  for (int y = 0; y < p.height; ++y) {
    double sum = 0;
    int n = 0;
    for (int x = 0; x < p.width; ++x) {
      if (x >= left && x < right) continue;
      const uint8_t* c = p.At(x, y);
      sum += 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
      ++n;
    }
    m[static_cast<size_t>(y)] = sum / n;
  }
  return m;
}

/// How far the rows y0 … y1 moved down from `a` to `b`, in pixels to a
/// fraction: compared at each shift (read between rows), the best whole
/// shift first, then narrowed around it.
double VerticalShift(const std::vector<double>& ra, const std::vector<double>& rb, int y0, int y1) {
  auto cost = [&](double shift) {
    double c = 0;
    for (int y = y0; y < y1; ++y) {
      const double at = y + shift;
      const int i = static_cast<int>(std::floor(at));
      const double f = at - i;
      const double v = rb[static_cast<size_t>(i)] * (1 - f) + rb[static_cast<size_t>(i + 1)] * f;
      c += (ra[static_cast<size_t>(y)] - v) * (ra[static_cast<size_t>(y)] - v);
    }
    return c;
  };
  int best = 0;
  for (int s = -20; s <= 20; ++s)
    if (cost(s) < cost(best)) best = s;
  double lo = best - 1.0, hi = best + 1.0;
  for (int i = 0; i < 40; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (cost(m1) < cost(m2))
      hi = m2;
    else
      lo = m1;
  }
  return (lo + hi) / 2;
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

TEST(WindowScreenshotTest, SteadyFlightMovesEveryFrameByTheSameStep) {
  // Frames come at 60 a second and physics steps at 50: drawn at the steps'
  // poses, every sixth frame would repeat the one before it.
  const TempFolder folder("window-motion");
  std::string script = "frames 10\nclick AcceptPolicyButton\nwait 1\nclick PlayButton\nwait 4\n";
  for (int i = 0; i < 13; ++i) script += "key s\nframes 1\n";
  const WindowRun run = PlayInWindow(folder.Path(), script);
  if (run.status == 1 && run.shots.empty()) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.shots.size(), 13u);
  for (size_t i = 0; i + 1 < run.shots.size(); ++i)
    EXPECT_NE(run.shots[i].rgb, run.shots[i + 1].rgb)
        << "frames " << i << " and " << i + 1 << " are the same";
  // The ground in bands above the plane and below it, clear of the HUD, the
  // plane's shadow and the steering buttons. Nearer bands move faster (the
  // camera looks down at a slant): each band's steps are taken relative to
  // its own mean, and each frame's step is the median of the bands', so a
  // coin or a missile crossing one band does not count as the ground's.
  const int h = run.shots[0].height;
  std::vector<std::pair<int, int>> bands;
  for (double top = 0.16; top < 0.37; top += 0.03)
    bands.emplace_back(static_cast<int>(top * h), static_cast<int>((top + 0.05) * h));
  for (double top = 0.56; top < 0.70; top += 0.03)
    bands.emplace_back(static_cast<int>(top * h), static_cast<int>((top + 0.05) * h));
  std::vector<std::vector<double>> rows;
  for (const Picture& shot : run.shots) rows.push_back(RowMeans(shot));
  const size_t frames = run.shots.size() - 1;
  std::vector<std::vector<double>> relative(frames);
  double meanPixels = 0;
  for (const auto& [y0, y1] : bands) {
    std::vector<double> steps;
    for (size_t i = 0; i < frames; ++i) steps.push_back(VerticalShift(rows[i], rows[i + 1], y0, y1));
    double mean = 0;
    for (double st : steps) mean += st / static_cast<double>(frames);
    meanPixels += mean / static_cast<double>(bands.size());
    if (std::abs(mean) < 0.5) continue;  // a band of plain field shows no motion
    for (size_t i = 0; i < frames; ++i) relative[i].push_back(steps[i] / mean);
  }
  ASSERT_GT(std::abs(meanPixels), 1.0) << "the ground does not move";
  double low = 1e9, high = -1e9;
  std::string all;
  for (std::vector<double>& r : relative) {
    ASSERT_GE(r.size(), 3u) << "too few bands with something to follow";
    std::sort(r.begin(), r.end());
    const double median = r[r.size() / 2];
    low = std::min(low, median);
    high = std::max(high, median);
    all += std::to_string(median) + " ";
  }
  // Drawn at the steps' poses, one frame in six would not move at all (a
  // spread of 1 or more). Read from pixels, even motion that is exact in the
  // drawing (DrawnPosesTest) shows a few hundredths of scatter.
  EXPECT_LT(high - low, 0.15) << "steps, as shares of the mean step: " << all;
}

/// Game time of the first trace line that holds `text`, or -1.
double FirstTime(const std::string& trace, const std::string& text) {
  const size_t at = trace.find(text);
  if (at == std::string::npos) return -1.0;
  const size_t line = trace.rfind('\n', at);
  const size_t t = trace.find("\"t\":", line == std::string::npos ? 0 : line);
  return std::stod(trace.substr(t + 4));
}

/// Share of the picture's middle in the popup's cream.
double Cream(const Picture& p) {
  return p.Share(120, 300, 420, 640, [](const uint8_t* c) { return c[0] > 225 && c[1] > 215 && c[2] > 180; });
}

/// The share of the popup's middle in the card's own cream (#FFF4DE), which
/// an explosion's warm flash, a gradient, only grazes.
double CardCream(const Picture& p) {
  return p.Share(120, 300, 420, 640, [](const uint8_t* c) {
    return c[0] >= 249 && c[1] >= 238 && c[1] <= 250 && c[2] >= 216 && c[2] <= 228;
  });
}

TEST(WindowScreenshotTest, TheDeathPlaysOutBeforeThePopupAndEarlyPressesPressNothing) {
  // With this seed a plane that never steers is hit at 9.000 s.
  const std::string seed = "14";
  // "No, thanks" on the game-over popup, in screen pixels from the bottom left.
  const std::string decline = " 266 256\n";
  std::string script = "frames 10\nclick AcceptPolicyButton\nwait 1\nclick PlayButton\nwait 7.5\n";
  script += "key s\nframes 1\n";                       // 8.70: before the hit
  script += "touch began 3" + decline + "wait 0.4\n";  // a finger down in play...
  script += "key s\nframes 1\nstate\n";                // 9.12: the popup is open, the explosion plays
  script += "touch began 1" + decline + "frames 2\ntouch ended 1" + decline;  // not drawn yet
  script += "wait 0.6\n";                                                     // 9.77: coming up
  script += "touch began 2" + decline + "frames 2\ntouch ended 2" + decline;  // drawn, but only just
  script += "key s\nframes 1\nwait 0.5\n";
  script += "touch ended 3" + decline + "frames 2\n";  // ...lifted on the button: no press
  script += "state\nwait 0.1\ntouch began 4" + decline + "frames 2\ntouch ended 4" + decline + "frames 2\n";

  const TempFolder on("window-death"), off("window-death-still");
  const WindowRun shaken = PlayInWindow(on.Path(), script, "", {"--seed", seed});
  if (shaken.status == 1 && shaken.shots.empty()) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(shaken.status, 0);
  ASSERT_EQ(shaken.shots.size(), 3u);
  const WindowRun still = PlayInWindow(
      off.Path(), script, R"({"int":{"ScreenShake":0},"float":{},"string":{}})", {"--seed", seed});
  ASSERT_EQ(still.status, 0);
  ASSERT_EQ(still.shots.size(), 3u);

  // The popup opens on the frame of the hit (the finger steered a little), in
  // the trace and the state lines...
  const double opened = FirstTime(shaken.trace, "\"action\":\"open\",\"title\":\"GameOver\"");
  EXPECT_GT(opened, 8.9);
  EXPECT_LT(opened, 9.1);
  const size_t state = shaken.trace.find("\"ev\":\"state\"");
  ASSERT_NE(state, std::string::npos);
  EXPECT_NE(shaken.trace.find("\"popups\":[\"GameOver\"]", state), std::string::npos);
  // ...and is drawn only once the explosion has played.
  EXPECT_LT(CardCream(shaken.shots[1]), 0.005);
  EXPECT_GT(Cream(shaken.shots[2]), 0.2);

  // Neither the presses before it was drawn, nor the one within the guard
  // after, nor the steering finger lifted on it pressed "No, thanks": the
  // last, whole press after the guard did.
  const double closed = FirstTime(shaken.trace, "\"action\":\"close\",\"title\":\"GameOver\"");
  // The steering finger was lifted at 10.32, the last press began at 10.45.
  EXPECT_GT(closed, 10.4) << shaken.trace.substr(state, 400);
  EXPECT_LT(closed, 10.6);

  // The same game with the screen shake off: the same picture before the hit,
  // and after it only the shake differs.
  EXPECT_EQ(shaken.shots[0].rgb, still.shots[0].rgb);
  EXPECT_NE(shaken.shots[1].rgb, still.shots[1].rgb);
  EXPECT_NEAR(FirstTime(still.trace, "\"action\":\"close\",\"title\":\"GameOver\""), closed, 1e-6);
}

}  // namespace
}  // namespace contrail::test
