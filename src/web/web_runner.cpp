#include "web/web_runner.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/script_runner.h"
#include "content/font_data.h"
#include "engine/runtime.h"
#include "render/game_viewport.h"
#include "render/gl_renderer.h"
#include "sdk/simulated_ad_network.h"
#include "web/web_application_backend.h"
#include "web/web_audio_backend.h"
#include "web/web_input_source.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#canvas";
// A player should see the test advert a moment, as on the desktop.
constexpr float kTestAdvertSeconds = 3.0f;
// The longest frame the game is given after a stall (a tab switch, a slow frame).
constexpr double kLongestFrame = 0.1;
// The store is written within this many frames of a save.
constexpr int kStoreCheckFrames = 15;

/// The player's files, whose changes are written to the browser's store.
constexpr const char* kStoredFiles[] = {"prefs.json", "game_services.db", "analytics.jsonl"};

struct WebGame {
  contrail::app::CommandLine commandLine;
  render::GameViewport viewport;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<render::GlRenderer> renderer;
  std::unique_ptr<contrail::app::GameSession> session;
  WebInputSource* input = nullptr;
  WebApplicationBackend* app = nullptr;
  WebAudioBackend* audio = nullptr;
  double lastMs = -1.0;
  bool hidden = false;
  bool drewFirst = false;
  bool ended = false;
  int framesToCheck = kStoreCheckFrames;
  /// How long the last frames took to tick and draw, in ms (for the benchmarks).
  std::array<double, 120> frameMs{};
  size_t frameCount = 0;
  long long storedStamp = 0;
};

long long StoredStamp(const std::string& dir) {
  long long stamp = 0;
  for (const char* name : kStoredFiles) {
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) == 0)
      stamp = stamp * 31 + static_cast<long long>(st.st_mtime) * 1000003 + st.st_size;
  }
  return stamp;
}

void SaveStore() {
  EM_ASM({
    if (window.contrailSaveStore) window.contrailSaveStore();
  });
}

void CheckStore(WebGame& g, bool now) {
  if (!now && --g.framesToCheck > 0) return;
  g.framesToCheck = kStoreCheckFrames;
  const long long stamp = StoredStamp(g.commandLine.dataDir);
  if (stamp != g.storedStamp || now) {
    g.storedStamp = stamp;
    SaveStore();
  }
}

/// The canvas fills the page's safe area; it is drawn at the screen's own
/// density, and the game's screen is letterboxed inside it.
void FitCanvas(WebGame& g) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  int current[2] = {0, 0};
  emscripten_get_canvas_element_size(kCanvas, &current[0], &current[1]);
  if (current[0] != width || current[1] != height) emscripten_set_canvas_element_size(kCanvas, width, height);
  g.viewport.Resize(
      {static_cast<float>(std::max(cssWidth, 1.0)), static_cast<float>(std::max(cssHeight, 1.0))},
      {static_cast<float>(width), static_cast<float>(height)});
}

void End(WebGame& g) {
  g.ended = true;
  emscripten_cancel_main_loop();
  CheckStore(g, true);
  EM_ASM({
    if (window.contrailGameEnded) window.contrailGameEnded();
  });
}

/// The page's side of each frame (app/frame_steps.h): the canvas fitted to
/// the page, the clock's frame time and the shared renderer; the browser
/// shows what was drawn when the frame's callback returns.
class PageFrontEnd final : public contrail::app::FrontEnd {
 public:
  PageFrontEnd(WebGame& g, float seconds) : g_(g), seconds_(seconds) {}
  bool QuitAsked() const override { return g_.app->QuitAsked(); }
  float BeginFrame() override { return seconds_; }
  void ApplyScreenSize(engine::Runtime& rt) override {
    FitCanvas(g_);
    render::ApplyScreenSize(rt, g_.viewport);
  }
  void Render(engine::Runtime& rt) override { g_.renderer->RenderDrawn(rt.GetScene(), g_.viewport); }

 private:
  WebGame& g_;
  const float seconds_;
};

void Frame(void* user) {
  WebGame& g = *static_cast<WebGame*>(user);
  if (g.ended) return;
  const double nowMs = emscripten_get_now();
  // A hidden page stands still, as a desktop window that lost the focus.
  if (g.hidden) {
    g.lastMs = nowMs;
    return;
  }
  const double seconds = g.lastMs < 0 ? 1.0 / 60.0 : std::min((nowMs - g.lastMs) / 1000.0, kLongestFrame);
  g.lastMs = nowMs;

  PageFrontEnd page(g, static_cast<float>(seconds));
  const bool goesOn = contrail::app::RunFrame(*g.session, page);
  g.frameMs[g.frameCount++ % g.frameMs.size()] = emscripten_get_now() - nowMs;
  if (!g.drewFirst) {
    g.drewFirst = true;
    EM_ASM({
      if (window.contrailFirstFrame) window.contrailFirstFrame();
    });
  }
  CheckStore(g, false);
  if (!goesOn) End(g);
}

void SetHidden(WebGame& g, bool hidden) {
  if (hidden == g.hidden) return;
  g.hidden = hidden;
  if (hidden) {
    g.input->ReleaseAll();
    g.audio->PauseAll();
    CheckStore(g, true);
  } else {
    g.audio->ResumeAll();
  }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  SetHidden(*static_cast<WebGame*>(user), e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
  SetHidden(*static_cast<WebGame*>(user), type == EMSCRIPTEN_EVENT_BLUR);
  return EM_FALSE;
}

// The running game, for the page's calls into it.
WebGame* running = nullptr;

int Start(const contrail::app::CommandLine& cl) {
  // The game lives as long as the page.
  auto* g = new WebGame;
  running = g;
  g->commandLine = cl;

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  g->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (g->context <= 0) {
    std::cerr << "contrail: this browser cannot draw the game (no WebGL 2)\n";
    EM_ASM({
      if (window.contrailNoWebGL) window.contrailNoWebGL();
    });
    return 1;
  }
  emscripten_webgl_make_context_current(g->context);
  FitCanvas(*g);

  const auto font = contrail::content::BundledFont();
  g->renderer = std::make_unique<render::GlRenderer>(font.data(), font.size());
  g->session = std::make_unique<contrail::app::GameSession>(cl, [&](engine::Runtime& rt) {
    auto source = std::make_unique<WebInputSource>(g->viewport, kCanvas);
    g->input = source.get();
    rt.GetInput().SetSource(std::move(source));
    auto sound = std::make_unique<WebAudioBackend>();
    g->audio = sound.get();
    rt.SetAudioBackend(std::move(sound));
    auto platform = std::make_unique<WebApplicationBackend>();
    g->app = platform.get();
    rt.GetApplication().SetBackend(std::move(platform));
    render::ApplyScreenSize(rt, g->viewport);
  });
  contrail::content::GameScene& scene = g->session->Scene();
  g->input->SetSteeringAreas(scene.leftArea, scene.rightArea);
  // Real presses wait for a popup to be drawn.
  g->session->Runtime().GetInput().pressGuard = [r = g->renderer.get()](const engine::SceneObject& o) {
    return r->Pressable(o);
  };
  if (scene.adNetwork) scene.adNetwork->SetVideoLength(kTestAdvertSeconds);
  g->storedStamp = StoredStamp(cl.dataDir);

  emscripten_set_visibilitychange_callback(g, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_FALSE, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_FALSE, OnFocus);
  emscripten_set_main_loop_arg(Frame, g, 0, EM_FALSE);
  return 0;
}

}  // namespace

/// The page asks for a `state` trace line (with trace=console): what the
/// game shows now, for whoever drives the page.
extern "C" EMSCRIPTEN_KEEPALIVE void contrail_web_state() {
  if (running && running->session) running->session->WriteState();
}

/// The median time of the last frames' ticks and drawing calls, in ms (the
/// browser's drawing of them, in its GPU process, comes on top).
extern "C" EMSCRIPTEN_KEEPALIVE double contrail_web_frame_ms() {
  if (!running || running->frameCount == 0) return 0.0;
  const size_t n = std::min(running->frameCount, running->frameMs.size());
  std::array<double, 120> sorted = running->frameMs;
  std::sort(sorted.begin(), sorted.begin() + n);
  return sorted[n / 2];
}

int RunWeb(const contrail::app::CommandLine& commandLine) {
  return contrail::app::ReportingErrors([&] { return Start(commandLine); });
}

}  // namespace web
