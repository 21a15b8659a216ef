// SPDX-License-Identifier: MIT
// Frame time of the desktop renderer with the game in play: the window at
// 540 × 960, the pilot playing, each frame drawn and finished before the
// clock stops. Run it under a display (Xvfb with Mesa's software renderer):
//
//   xvfb-run -s "-screen 0 540x960x24" contrail_render_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "core/event_channel.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "engine/gui.h"
#include "render/game_viewport.h"
#include "render/gl_renderer.h"
#include "world/sound_manager.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFont() {
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    std::ifstream in(path, std::ios::binary);
    if (in) return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return {};
}

// The argument is how edges are smoothed: 0 the renderer's own choice (on
// llvmpipe the post-process pass), 1 four samples a pixel, 2 the post-process
// pass, 3 none.
void BM_RenderFrameInPlay(benchmark::State& state) {
  desktop::DesktopWindow::Options options;
  options.vsync = false;
  std::string error;
  auto window = desktop::DesktopWindow::Open(options, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  const std::vector<uint8_t> font = ReadFont();
  if (font.empty()) {
    state.SkipWithError("DejaVu Sans not found");
    return;
  }
  auto renderer = std::make_unique<render::GlRenderer>(font.data(), font.size());
  renderer->settings.antialiasing = static_cast<render::RenderSettings::Antialiasing>(state.range(0));

  std::string dataDir = (fs::temp_directory_path() / "contrail-render-bench.XXXXXX").string();
  if (!mkdtemp(dataDir.data())) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  contrail::app::CommandLine cl;
  cl.dataDir = dataDir;
  cl.games = 1 << 30;
  {
    contrail::app::GameSession session(
        cl, [&](engine::Runtime& rt) { render::ApplyScreenSize(rt, window->Viewport()); });
    contrail::app::Autopilot pilot(session, cl.games);
    for (int i = 0; i < 60 * 20; ++i) pilot.Step();  // into play, missiles out

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
      engine::Gui::Clear();
      pilot.Step();
      const auto t0 = Clock::now();
      renderer->RenderDrawn(session.Runtime().GetScene(), window->Viewport());
      render::gl::Finish();
      const auto t1 = Clock::now();
      window->Swap();
      frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    auto at = [&](double p) {
      return frameMs.empty() ? 0 : frameMs[static_cast<size_t>(p * (frameMs.size() - 1))];
    };
    state.counters["render_p50_ms"] = at(0.5);
    state.counters["render_p90_ms"] = at(0.9);
    state.counters["render_p99_ms"] = at(0.99);
    state.counters["render_max_ms"] = frameMs.empty() ? 0 : frameMs.back();
    state.counters["antialiasing"] = static_cast<double>(renderer->ActiveAntialiasing());
  }
  fs::remove_all(dataDir);
}
BENCHMARK(BM_RenderFrameInPlay)->DenseRange(0, 3)->Iterations(1800)->Unit(benchmark::kMillisecond);

}  // namespace
